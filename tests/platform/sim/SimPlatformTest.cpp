// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated platform keeps the promise of every platform: a wait never
// throws. A script that fails (the game waits for a key none will press,
// virtual time runs past the limit) ends the game as a display that went
// away would, and the failure is kept for the test and reported unless the
// test expects it. And the speaker's player stepped in virtual time, as the
// simulated platform and scripted plain text step it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SpeakerStepper.h"
#include "platform/sim/SimPlatform.h"

namespace kavrek {
namespace {

std::vector<std::string> reports;

// While it lives, failures go to `reports` instead of failing the test.
struct CatchReports {
  CatchReports() {
    reports.clear();
    SimPlatform::setReporter([](const std::string& r) { reports.push_back(r); });
  }
  ~CatchReports() {
    SimPlatform::setReporter([](const std::string& r) { ADD_FAILURE() << r; });
  }
};

struct FailureCase {
  const char* name;
  Nanos deadline;   // of the wait (from the start; kForever: no deadline)
  Nanos timeLimit;  // from the start
  SimFailure expected;
  SimFailure failure;
  bool reported;
  const char* report;  // the start of the report
};
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class SimFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SimFailures, AFailedScriptEndsTheWaitAndIsKept) {
  const FailureCase& c = GetParam();
  CatchReports caught;
  SimPlatform sim;
  const Nanos start = sim.now();
  sim.setTimeLimit(start + c.timeLimit);
  sim.expectFailure(c.expected);
  std::vector<KeyEvent> keys;
  const Nanos deadline = c.deadline == kForever ? kForever : start + c.deadline;
  EXPECT_FALSE(sim.wait(deadline, keys));
  EXPECT_EQ(sim.failure(), c.failure);
  EXPECT_EQ(sim.failureReport().rfind(c.report, 0), 0u) << sim.failureReport();
  EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
  // Every later wait reports the end too, even one that would return at once.
  EXPECT_FALSE(sim.wait(sim.now(), keys));
  EXPECT_TRUE(keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, SimFailures,
                         ::testing::Values(FailureCase{"StallNobodyExpected", kForever, kSecond,
                                                       SimFailure::kNone, SimFailure::kStalled, true,
                                                       "the game waits for a key and none is scheduled"},
                                           FailureCase{"StallExpected", kForever, kSecond,
                                                       SimFailure::kStalled, SimFailure::kStalled, false,
                                                       "the game waits for a key and none is scheduled"},
                                           FailureCase{"TimeLimitNobodyExpected", 2 * kSecond, kSecond,
                                                       SimFailure::kNone, SimFailure::kTimeLimit, true,
                                                       "virtual time limit passed"},
                                           FailureCase{"TimeLimitWhileAStallWasExpected", 2 * kSecond,
                                                       kSecond, SimFailure::kStalled, SimFailure::kTimeLimit,
                                                       true, "virtual time limit passed"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SimWait, AWaitWithinTheScriptReturnsTheKeys) {
  CatchReports caught;
  SimPlatform sim;
  sim.press("a", 5 * kMillis);
  std::vector<KeyEvent> keys;
  EXPECT_TRUE(sim.wait(kForever, keys));
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, "a");
  EXPECT_EQ(sim.failure(), SimFailure::kNone);
  EXPECT_TRUE(reports.empty());
}

// A player busy for a given number of steps.
struct CountedSource : SoundSource {
  int left = 0;
  void stepUnit() override {
    if (left > 0) --left;
  }
  int frequency() const override { return left > 0 ? 440 : 0; }
  bool busy() const override { return left > 0; }
};

struct StepCase {
  const char* name;
  Nanos startAfterUnit;  // how far into its unit the player goes busy
  int busyUnits;
  Nanos until;         // how far the clock is moved (units after the start's unit)
  int stopAfterSteps;  // the waiter is woken after this many steps (0: never)
  int steps;           // expected steps
  bool running;        // still running afterwards
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class VirtualSteps : public ::testing::TestWithParam<StepCase> {};

// Each unit is stepped at its own boundary, the first on the boundary after
// the player went busy; a wake stops the clock at the step it came with.
TEST_P(VirtualSteps, EachUnitAtItsBoundary) {
  const StepCase& c = GetParam();
  CountedSource source;
  source.left = c.busyUnits;
  SpeakerStepper sound;
  sound.attach(&source);
  const std::int64_t unit = 1000;
  Nanos now = unitStart(unit) + c.startAfterUnit;
  sound.start(now);
  EXPECT_EQ(sound.nextStep(), unitStart(unit + 1));
  std::vector<Nanos> at;
  const Nanos until = unitStart(unit + c.until);
  sound.advance(now, until, [&](Nanos t, const SpeakerStepper::Step& step) {
    EXPECT_EQ(step.unit, unit + 1 + static_cast<std::int64_t>(at.size()));
    EXPECT_EQ(step.busy, step.frequency != 0);
    at.push_back(t);
    return c.stopAfterSteps == 0 || static_cast<int>(at.size()) < c.stopAfterSteps;
  });
  ASSERT_EQ(static_cast<int>(at.size()), c.steps);
  for (int i = 0; i < c.steps; ++i) EXPECT_EQ(at[static_cast<std::size_t>(i)], unitStart(unit + 1 + i)) << i;
  EXPECT_EQ(sound.running(), c.running);
  EXPECT_EQ(now, c.stopAfterSteps > 0 && c.steps == c.stopAfterSteps ? at.back() : until);
  if (!c.running) {
    EXPECT_EQ(sound.nextStep(), kForever);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, VirtualSteps,
                         ::testing::Values(StepCase{"PlaysOutAndFallsIdle", 0, 5, 20, 0, 5, false},
                                           StepCase{"StartedMidUnitStepsOnTheNextBoundary", unitStart(1) / 2,
                                                    3, 20, 0, 3, false},
                                           StepCase{"StopsAtTheClocksEnd", 0, 50, 10, 0, 10, true},
                                           StepCase{"AWakeStopsTheClockAtItsStep", 0, 50, 40, 4, 4, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// An output that steps ahead of the clock (the sound device's) may still be
// in the last stretch's units when the game starts the next: the next
// stretch follows on from them, no unit stepped twice; one started later
// begins on the boundary after its start.
TEST(VirtualSteps, AStretchNeverStartsOnAUnitAlreadyStepped) {
  CountedSource source;
  SpeakerStepper sound;
  sound.attach(&source);
  source.left = 10;
  sound.start(unitStart(100));
  std::vector<SpeakerStepper::Step> steps;
  while (sound.running()) steps.push_back(sound.step());
  ASSERT_EQ(steps.size(), 10u);  // the last is the one it falls idle in
  EXPECT_EQ(steps.front().unit, 101);
  EXPECT_EQ(steps.back(), (SpeakerStepper::Step{110, 0, false}));
  source.left = 3;
  sound.start(unitStart(105) + 7);  // the game's clock is behind those steps
  EXPECT_EQ(sound.nextUnit(), 111);
  while (sound.running()) sound.step();
  source.left = 3;
  sound.start(unitStart(300) + 7);
  EXPECT_EQ(sound.nextUnit(), 301);
}

TEST(VirtualSteps, ASourceTakenAwayStopsTheStepping) {
  CountedSource source;
  source.left = 5;
  SpeakerStepper sound;
  sound.attach(&source);
  sound.start(0);
  sound.attach(nullptr);
  EXPECT_FALSE(sound.running());
  EXPECT_EQ(sound.nextStep(), kForever);
}

}  // namespace
}  // namespace kavrek
