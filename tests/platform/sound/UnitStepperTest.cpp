// SPDX-License-Identifier: GPL-2.0-or-later
// Stepping the speaker without a thread: the stepper, called from a wait at
// whatever moments the page's timers allow, steps the same units as the
// simulated platform and hands out segments whose lengths are exact to the
// sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/Forwarding.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sound/UnitStepper.h"

namespace kavrek {
namespace {

// A player that sounds a scripted frequency per unit, busy until the script
// ends.
class ScriptedSource : public SoundSource {
 public:
  explicit ScriptedSource(std::vector<int> perUnit) : perUnit_(std::move(perUnit)) {}
  void stepUnit() override {
    frequency_ = at_ < perUnit_.size() ? perUnit_[at_] : 0;
    ++at_;
  }
  int frequency() const override { return frequency_; }
  bool busy() const override { return at_ < perUnit_.size(); }
  bool ready() const override { return at_ < known; }
  std::size_t steps() const { return at_; }
  std::size_t known = SIZE_MAX;  // steps known so far (a replay's come one by one)

 private:
  std::vector<int> perUnit_;
  std::size_t at_ = 0;
  int frequency_ = 0;
};

using Segment = UnitStepper::Segment;

TEST(UnitStepper, SamplesPerUnitAddUpWithoutDrift) {
  UnitStepper s(48000);
  // 2048 * 48000 / 1193182 = 82.39 samples per unit.
  EXPECT_EQ(s.sampleOf(0), 0);
  EXPECT_EQ(s.sampleOf(1), 82);
  EXPECT_EQ(s.sampleOf(100), 8238);
  // 1193182 units of 2048 counts are 2048 seconds exactly.
  EXPECT_EQ(s.sampleOf(1193182), 2048LL * 48000);
  UnitStepper t(44100);
  EXPECT_EQ(t.sampleOf(1193182), 2048LL * 44100);
}

TEST(UnitStepper, StepsOnUnitBoundariesAndCatchesUpAfterALateWake) {
  ScriptedSource src({440, 440, 440, 0, 0, 880, 880});
  UnitStepper s(48000);
  s.attach(&src);
  EXPECT_EQ(s.nextStep(), kForever);
  const Nanos start = unitStart(1000) + 5;
  s.start(start);
  ASSERT_TRUE(s.running());
  EXPECT_EQ(s.nextStep(), unitStart(1001));
  EXPECT_FALSE(s.stepDue(unitStart(1001) - 1)) << "a unit is not stepped before its boundary";
  // The page's timer comes 3.5 units late: three units are due, not four.
  int stepped = 0;
  while (s.stepDue(unitStart(1004) - 1)) ++stepped;
  EXPECT_EQ(stepped, 3);
  EXPECT_EQ(s.nextStep(), unitStart(1004));
  // What sounded so far goes out at once, cut at the last stepped unit.
  auto first = s.takeSegments();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (Segment{440, 1001, 3, s.sampleOf(1001), s.sampleOf(1004) - s.sampleOf(1001)}));
  while (s.stepDue(unitStart(2000))) ++stepped;
  EXPECT_EQ(stepped, 7);
  EXPECT_FALSE(s.running()) << "idle once the player is";
  EXPECT_EQ(s.nextStep(), kForever);
  auto rest = s.takeSegments();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].frequency, 0);
  EXPECT_EQ(rest[0].firstUnit, 1004);
  EXPECT_EQ(rest[0].units, 2);
  // The unit whose step leaves the player idle still sounds what it reported.
  EXPECT_EQ(rest[1].frequency, 880);
  EXPECT_EQ(rest[1].units, 2);
  // Back to back, every sample accounted for.
  std::int64_t next = first[0].firstSample;
  for (const auto* list : {&first, &rest}) {
    for (const Segment& seg : *list) {
      EXPECT_EQ(seg.firstSample, next);
      EXPECT_EQ(seg.samples, s.sampleOf(seg.firstUnit + seg.units) - seg.firstSample);
      next += seg.samples;
    }
  }
  EXPECT_EQ(next, s.sampleOf(1008));
}

// A step not known yet (a replay hands its steps over as it takes them) is
// not taken, and the wait is not woken for it: it comes once it is known,
// whenever that is, and the units are those of the grid as before.
TEST(UnitStepper, WaitsForAStepNotKnownYet) {
  ScriptedSource src({440, 440, 0});
  src.known = 1;
  UnitStepper stepper(48000);
  stepper.attach(&src);
  stepper.start(unitStart(500));
  EXPECT_TRUE(stepper.stepDue(unitStart(510)));
  EXPECT_FALSE(stepper.stepDue(unitStart(510)));
  EXPECT_EQ(stepper.nextStep(), kForever);
  src.known = 3;
  EXPECT_EQ(stepper.nextStep(), unitStart(502));
  while (stepper.stepDue(unitStart(510))) {
  }
  EXPECT_FALSE(stepper.running());
  const std::vector<Segment> segments = stepper.takeSegments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].firstUnit, 501);
  EXPECT_EQ(segments[0].units, 2);
  EXPECT_EQ(segments[1].frequency, 0);
}

TEST(UnitStepper, TakingSegmentsMidToneSplitsItIntoPartsThatJoin) {
  std::vector<int> tone(50, 523);
  ScriptedSource src(tone);
  UnitStepper s(44100);
  s.attach(&src);
  s.start(0);
  std::vector<Segment> all;
  for (std::int64_t u = 1; u <= 60; u += 7) {
    while (s.stepDue(unitStart(u))) {
    }
    for (const Segment& seg : s.takeSegments()) all.push_back(seg);
  }
  ASSERT_GE(all.size(), 2u);
  std::int64_t units = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(all[i].firstSample, all[i - 1].firstSample + all[i - 1].samples);
    }
    EXPECT_EQ(all[i].frequency, 523);
    units += all[i].units;
  }
  EXPECT_EQ(units, 50);
  EXPECT_EQ(src.steps(), 50u) << "no step once the player is idle";
}

// The real speaker on the simulated platform's clock, stepped by the stepper
// instead of the platform: the same tones at the same units as the
// platform's own stepping gives.
TEST(UnitStepper, StepsTheSpeakerAsTheSimulatedPlatformDoes) {
  const char* kTune = "MFt120o2l8cdefgab>c";
  std::vector<SimPlatform::ToneChange> expected;
  {
    SimPlatform sim;
    Console con(sim);
    Speaker sp(con, sim);
    sp.playMusic(kTune);
    expected = sim.toneLog();
  }
  ASSERT_GT(expected.size(), 10u);

  // A sound output that hands the stepping to a UnitStepper driven from the
  // platform's waits, as the browser's front end does.
  SimPlatform steppedOn;
  class SteppedSim : public Forwarding, public SoundOutput {
   public:
    explicit SteppedSim(SimPlatform& s) : Forwarding(s), sim(s) {}
    bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
      woken = false;
      for (;;) {
        while (!woken && stepper.stepDue(sim.now())) {
          for (const auto& seg : stepper.takeSegments()) segments.push_back(seg);
        }
        if (woken || deadline <= sim.now()) return true;
        const Nanos next = std::min(deadline, stepper.nextStep());
        // Wake a little late each time, as a page's timers do.
        if (!sim.wait(next == kForever ? next : next + 900'000, out)) return false;
        if (!out.empty()) return true;
      }
    }
    void wake() override { woken = true; }
    void attach(SoundSource* s) override { stepper.attach(s); }
    void started(Nanos now) override { stepper.start(now); }
    void close() override {}
    SimPlatform& sim;
    UnitStepper stepper{48000};
    std::vector<Segment> segments;
    bool woken = false;
  } rig{steppedOn};
  Console con(rig);
  Speaker sp(con, rig);
  sp.playMusic(kTune);
  for (const auto& seg : rig.stepper.takeSegments()) rig.segments.push_back(seg);

  // Segments to tone changes: each segment that changes the frequency.
  std::vector<SimPlatform::ToneChange> got;
  int last = 0;
  for (const Segment& seg : rig.segments) {
    if (seg.frequency != last) got.push_back({unitStart(seg.firstUnit), seg.frequency});
    last = seg.frequency;
  }
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].frequency, expected[i].frequency) << i;
    EXPECT_EQ(got[i].at, expected[i].at) << i;
  }
}

}  // namespace
}  // namespace kavrek
