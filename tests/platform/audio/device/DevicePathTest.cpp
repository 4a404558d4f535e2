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
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PulseServer.h"
#include "RealTimePlatform.h"
#include "SinkMonitor.h"
#include "ToneList.h"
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

// Every core kept busy, at the lowest priority (as a machine that builds
// beside the game), while it stands.
class Load {
 public:
  explicit Load(bool on) {
    if (!on) return;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
      threads_.emplace_back([this] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        volatile unsigned long x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

const int kFull = static_cast<int>(std::lround(0.3 * 32767));

class DeviceWakes : public ::testing::TestWithParam<bool> {};

// Ten beeps, each after more than a second of silence (the device has
// closed and the sink has gone to sleep meanwhile): each reaches the sink
// with its whole fade-in, its first five samples under half the level.
TEST_P(DeviceWakes, EveryBeepAfterASilenceKeepsItsWholeFade) {
  testing::PulseServer pulse;
  if (!pulse.start()) GTEST_SKIP() << "no PulseAudio server (scripts/deps test installs pulseaudio)";
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  testing::SinkMonitor monitor;
  ASSERT_TRUE(monitor.start());
  ASSERT_TRUE(waitUntil([&] { return monitor.size() > 0; }, 10 * kSecond)) << "parec reads nothing";
  std::string error;
  auto out = openSoundOutput(SoundOptions{}, error);
  ASSERT_TRUE(out) << error;
  ASSERT_TRUE(soundFacts(*out).device) << "SDL opened no PulseAudio device";
  constexpr int kBeeps = 10;
  {
    const Load load(GetParam());
    testing::RealTimePlatform rt;
    Console con(rt);
    Speaker sp(con, *out);
    for (int i = 0; i < kBeeps; ++i) {
      con.pumpUntil(monotonicNow() + 1'200'000'000);
      sp.tone(kWakeFrequency, kWakeTicks);
      while (sp.busy()) con.pumpUntil(monotonicNow() + 10'000'000);
    }
    con.pumpUntil(monotonicNow() + 300'000'000);
  }
  out->close();
  monitor.stop();
  const std::vector<std::int16_t> s = monitor.samples();
  int whole = 0;
  std::size_t at = 0;
  std::vector<int> firsts;
  for (int i = 0; i < kBeeps; ++i) {
    at = testing::firstSound(s, at);
    if (at + 5 > s.size()) break;
    int loudest = 0;
    for (std::size_t j = at; j < at + 5; ++j) loudest = std::max(loudest, std::abs(int{s[j]}));
    firsts.push_back(loudest);
    if (loudest < kFull / 2) ++whole;
    at = testing::soundEnd(s, at, kRate / 100);
  }
  std::printf("%d of %d beeps after a silence kept their whole fade\n", whole, kBeeps);
  EXPECT_EQ(firsts.size(), static_cast<std::size_t>(kBeeps)) << "beeps that reached the sink";
  EXPECT_EQ(whole, kBeeps) << "the loudest of the first five samples of each beep: "
                           << ::testing::PrintToString(firsts) << " (half the level is " << kFull / 2 << ")";
}

INSTANTIATE_TEST_SUITE_P(Machine, DeviceWakes, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? std::string("Loaded") : std::string("Idle"); });

// The program ends in the middle of the siren (as the time-out's end stops
// the sound): the sink plays the siren to where the recording ends it,
// within 10 ms, and its last samples fade out. (A device that is slow to
// start loses what it does not take in time, never the game's time or the
// recording: the siren comes after a beep the sink has played.)
TEST(DeviceEnd, TheSinkPlaysTheSirenToWhereTheRecordingEndsIt) {
  testing::PulseServer pulse;
  if (!pulse.start()) GTEST_SKIP() << "no PulseAudio server (scripts/deps test installs pulseaudio)";
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  testing::SinkMonitor monitor;
  ASSERT_TRUE(monitor.start());
  // The sink is read (and running) before the game starts.
  ASSERT_TRUE(waitUntil([&] { return monitor.size() > 0; }, 10 * kSecond)) << "parec reads nothing";
  const std::string wavPath = ::testing::TempDir() + "kavrek_device_end_" + std::to_string(getpid()) + ".wav";
  std::string error;
  SoundOptions options;
  options.wavPath = wavPath;
  auto out = openSoundOutput(options, error);
  ASSERT_TRUE(out) << error;
  ASSERT_TRUE(soundFacts(*out).device) << "SDL opened no PulseAudio device";
  {
    testing::RealTimePlatform rt;
    Console con(rt);
    Speaker sp(con, *out);
    // A beep first, heard at the sink: the device is open and the sink
    // awake when the siren starts.
    sp.tone(kWakeFrequency, kWakeTicks);
    ASSERT_TRUE(
        waitUntil([&] { return testing::firstSound(monitor.samples(), 0) < monitor.size(); }, 5 * kSecond));
    while (sp.busy()) con.pumpUntil(monotonicNow() + 10'000'000);
    con.pumpUntil(monotonicNow() + 100'000'000);
    const Nanos until = monotonicNow() + 2 * kSecond;
    sp.playMusic("MF");
    for (const int f : sirenPitches()) {
      if (monotonicNow() > until) break;
      sp.tone(f, kSirenTicks);
    }
    sp.stopSound();
  }
  out->close();
  const std::size_t before = monitor.size();
  waitUntil([&] { return monitor.size() >= before + kRate / 5; }, 2 * kSecond);
  monitor.stop();
  const std::vector<std::int16_t> s = monitor.samples();
  const testing::Wav wav = testing::readWav(wavPath);
  std::remove(wavPath.c_str());
  ASSERT_EQ(wav.rate, kRate);
  // The siren: the second sound.
  auto span = [](const std::vector<std::int16_t>& v) {
    const std::size_t first =
        testing::firstSound(v, testing::soundEnd(v, testing::firstSound(v, 0), kRate / 100));
    std::size_t last = v.size();
    while (last > first && v[last - 1] == 0) --last;
    return std::make_pair(first, last);
  };
  const auto [sinkFirst, sinkLast] = span(s);
  const auto [wavFirst, wavLast] = span(wav.samples);
  ASSERT_LT(sinkFirst, sinkLast) << "nothing reached the sink";
  const long sinkLength = static_cast<long>(sinkLast - sinkFirst);
  const long wavLength = static_cast<long>(wavLast - wavFirst);
  std::printf("the siren lasts %.4f s at the sink, %.4f s in the recording\n",
              static_cast<double>(sinkLength) / kRate, static_cast<double>(wavLength) / kRate);
  EXPECT_LE(std::labs(sinkLength - wavLength), kRate / 100)
      << "samples at the sink " << sinkLength << ", in the recording " << wavLength;
  int lastFive = 0;
  for (std::size_t j = sinkLast - 5; j < sinkLast; ++j) lastFive = std::max(lastFive, std::abs(int{s[j]}));
  EXPECT_LT(lastFive, kFull / 2) << "the sound at the sink stops at full level";
}

}  // namespace
}  // namespace kavrek
