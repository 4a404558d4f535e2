// SPDX-License-Identifier: GPL-2.0-or-later
// What a player hears: the speaker played through SDL's real PulseAudio
// output into a private server's null sink, read back from its monitor with
// parec, and compared with the synthesiser's own rendering of the same
// entries. A tone that wakes the sleeping device keeps its whole fade-in;
// the time-out's siren (both sweeps, in the foreground as the game plays
// it) comes out as one unbroken stretch, sample for sample, with no silence
// between its tones; nothing goes above the speaker's level. For several
// device buffer sizes, the smallest and the largest a device may ask for
// among them.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PulseServer.h"
#include "RealTimePlatform.h"
#include "SinkMonitor.h"
#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/audio/OpenSound.h"
#include "platform/sound/SoundSynth.h"

namespace kavrek {
namespace {

constexpr int kRate = 48000;
constexpr int kWakeFrequency = 800;
constexpr float kWakeTicks = 3.0f;
constexpr float kSirenTicks = 0.5f;

Nanos monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

// The siren of the time-out, one pass: up from 198 Hz, then down from 339.
std::vector<int> sirenPitches() {
  std::vector<int> f;
  for (int freq = 198; freq <= 330; ++freq) f.push_back(freq);
  for (int freq = 339; freq >= 207; --freq) f.push_back(freq);
  return f;
}

// Tones played back to back from silence, as the synthesiser renders them:
// each unit its share of samples, counted from the first, then the fade.
std::vector<std::int16_t> rendered(const std::vector<std::pair<int, int>>& tones) {
  SquareSynth synth(kRate);
  UnitPacer pacer(kRate);
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> unit(128);
  for (const auto& [frequency, units] : tones) {
    for (int u = 0; u < units; ++u) {
      const auto n = static_cast<std::size_t>(pacer.nextUnit());
      synth.render(frequency, unit.data(), n);
      out.insert(out.end(), unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  while (!synth.silent()) {
    synth.render(0, unit.data(), 1);
    out.push_back(unit[0]);
  }
  return out;
}

// Compares the monitor from `at` (its first sound) with `want` from its own
// first sound: the first sample that differs, or -1 when all agree.
long firstDifference(const std::vector<std::int16_t>& s, std::size_t at,
                     const std::vector<std::int16_t>& want) {
  const std::size_t w0 = testing::firstSound(want, 0);
  for (std::size_t i = w0; i < want.size(); ++i) {
    const std::size_t j = at + (i - w0);
    if (j >= s.size() || s[j] != want[i]) return static_cast<long>(i);
  }
  return -1;
}

// From the first sample of `want` that sounds to its last.
std::size_t soundLength(const std::vector<std::int16_t>& want) {
  std::size_t last = want.size();
  while (last > 0 && want[last - 1] == 0) --last;
  return last - testing::firstSound(want, 0);
}

bool waitUntil(const std::function<bool()>& done, Nanos limit) {
  const Nanos giveUp = monotonicNow() + limit;
  while (!done()) {
    if (monotonicNow() > giveUp) return false;
    timespec ts{0, 2'000'000};
    nanosleep(&ts, nullptr);
  }
  return true;
}

class DevicePathTest : public ::testing::TestWithParam<int> {};

TEST_P(DevicePathTest, WhatTheSinkPlaysIsWhatTheSynthesiserRenders) {
  const int buffer = GetParam();
  testing::PulseServer pulse;
  if (!pulse.start()) GTEST_SKIP() << "no PulseAudio server (scripts/deps test installs pulseaudio)";
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  testing::SinkMonitor monitor;
  ASSERT_TRUE(monitor.start());

  std::string error;
  SoundOptions options;
  options.idleHold = 100'000'000;
  options.deviceBuffer = buffer;
  auto out = openSoundOutput(options, error);
  ASSERT_TRUE(out) << error;
  const SoundFacts facts = soundFacts(*out);
  ASSERT_TRUE(facts.device) << "SDL opened no PulseAudio device";
  EXPECT_EQ(facts.bufferSamples, buffer);
  auto asleep = [&] { return !soundFacts(*out).deviceOpen; };
  {
    testing::RealTimePlatform rt;
    Console con(rt);
    Speaker sp(con, *out);
    auto playedOut = [&] {
      const Nanos giveUp = monotonicNow() + 30 * kSecond;
      while (sp.busy() && monotonicNow() < giveUp) con.pumpUntil(monotonicNow() + 10'000'000);
    };
    // A tone that wakes the device, then the siren, which wakes it again.
    ASSERT_TRUE(waitUntil(asleep, 10 * kSecond));
    sp.tone(kWakeFrequency, kWakeTicks);
    playedOut();
    ASSERT_TRUE(waitUntil(asleep, 10 * kSecond));
    for (const int f : sirenPitches()) sp.tone(f, kSirenTicks);
    playedOut();
    ASSERT_TRUE(waitUntil(asleep, 10 * kSecond));
  }
  const std::int64_t dropouts = soundFacts(*out).dropouts;
  out->close();
  // What the monitor still has on its way.
  const std::size_t before = monitor.size();
  waitUntil([&] { return monitor.size() >= before + kRate / 5; }, 2 * kSecond);
  monitor.stop();
  const std::vector<std::int16_t> s = monitor.samples();

  const std::vector<std::int16_t> wake = rendered({{kWakeFrequency, Speaker::toneUnits(kWakeTicks)}});
  std::vector<std::pair<int, int>> sirenTones;
  for (const int f : sirenPitches()) sirenTones.emplace_back(f, Speaker::toneUnits(kSirenTicks));
  const std::vector<std::int16_t> siren = rendered(sirenTones);

  const std::size_t wakeAt = testing::firstSound(s, 0);
  ASSERT_LT(wakeAt, s.size()) << "nothing reached the sink";
  EXPECT_EQ(firstDifference(s, wakeAt, wake), -1)
      << "the tone that woke the device differs from its rendering (sample " << s[wakeAt]
      << " first; its fade begins at " << wake[testing::firstSound(wake, 0)] << ")";

  const std::size_t wakeEnd = testing::soundEnd(s, wakeAt, kRate / 100);
  const std::size_t sirenAt = testing::firstSound(s, wakeEnd);
  ASSERT_LT(sirenAt, s.size()) << "the siren never reached the sink";
  const std::size_t sirenEnd = testing::soundEnd(s, sirenAt, kRate / 100);
  const auto gaps = testing::silences(s, sirenAt, sirenEnd, kRate / 1000);
  EXPECT_TRUE(gaps.empty()) << gaps.size() << " silences of 1 ms or more in the siren, the first "
                            << (gaps.empty() ? 0 : gaps[0].second) << " samples long";
  EXPECT_EQ(sirenEnd - sirenAt, soundLength(siren)) << "the siren's length in samples";
  EXPECT_EQ(firstDifference(s, sirenAt, siren), -1) << "the siren differs from its rendering";
  EXPECT_EQ(testing::firstSound(s, sirenEnd), s.size()) << "nothing sounds after the siren";

  const int full = static_cast<int>(std::lround(0.3 * 32767));
  int loudest = 0;
  for (const std::int16_t v : s) loudest = std::max(loudest, std::abs(int{v}));
  EXPECT_LE(loudest, full) << "a sample above the speaker's level";
  EXPECT_EQ(dropouts, 0) << "device buffers that ran short while a tone played";
}

INSTANTIATE_TEST_SUITE_P(Buffers, DevicePathTest, ::testing::Values(256, 512, 2048),
                         [](const auto& p) { return "Samples" + std::to_string(p.param); });

}  // namespace
}  // namespace kavrek
