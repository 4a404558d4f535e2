// The sound outputs themselves, in real time but briefly: SDL's "dummy"
// audio driver stands in for a device (it calls back like one and plays
// nothing); --mute gives the silent timer. Each plays two short tones with
// --wav and checks that the recording holds exactly their 32 units.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/audio/OpenSound.h"

#include "RealTimePlatform.h"

namespace kavrek {
namespace {

Nanos steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Real time with no screen and no keys: waits end at their deadline or wake().
using RealTime = testing::RealTimePlatform;

std::size_t wavSamples(const std::string& path, std::vector<std::int16_t>* samples = nullptr) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44) return 0;
  const std::uint32_t data = b[40] | (b[41] << 8) | (b[42] << 16) | (static_cast<std::uint32_t>(b[43]) << 24);
  EXPECT_EQ(data, b.size() - 44);
  if (samples) {
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
      samples->push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)));
  }
  return (b.size() - 44) / 2;
}

// Plays two back-to-back tones of 0.5 clock ticks and closes the output.
void playTwoTones(SoundOutput& out) {
  RealTime rt;
  Console con(rt);
  Speaker sp(con, out);
  sp.tone(440, 0.5f);
  sp.tone(880, 0.5f);
  const Nanos giveUp = steadyNow() + 10 * kSecond;
  while (sp.busy() && steadyNow() < giveUp) con.pumpUntil(steadyNow() + 20'000'000);
  EXPECT_FALSE(sp.busy());
  out.close();
}

int crossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

class OutputTest : public ::testing::TestWithParam<bool> {};

TEST_P(OutputTest, RecordsExactlyWhatThePlayerSounded) {
  const bool mute = GetParam();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string path = ::testing::TempDir() + (mute ? "kavrek_timer.wav" : "kavrek_device.wav");
  std::string notice, error;
  SoundFacts facts;
  auto out = openSoundOutput(SoundOptions{mute, path}, notice, error, &facts);
  ASSERT_TRUE(out) << error;
  EXPECT_EQ(facts.device, !mute) << notice;
  EXPECT_EQ(notice.empty(), !mute) << notice;
  playTwoTones(*out);

  std::vector<std::int16_t> s;
  // 32 units at 48 kHz: 2636.8 samples, so 2636 or 2637 by where they fall,
  // then the 1 ms fade after the last tone (at most 48 samples), then nothing.
  const std::size_t n = wavSamples(path, &s);
  EXPECT_GE(n, 2636u);
  EXPECT_LE(n, 2637u + 48u);
  if (n >= 2636) {
    // 16 units (27.5 ms) of each: 12 and 24 periods.
    EXPECT_NEAR(crossings(s, 0, 1318), 2 * 12, 1);
    EXPECT_NEAR(crossings(s, 1318, 2636), 2 * 24, 1);
    for (std::size_t i = 2637; i < n; ++i)
      EXPECT_LE(std::abs(s[i]), 0.3 * 32767 * static_cast<double>(n - i) / 47 + 1);
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(DeviceAndTimer, OutputTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "SilentTimer" : "DummyDevice"; });

TEST(Output, NoDeviceGivesANoticeAndKeepsTheTiming) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string notice, error;
  SoundFacts facts;
  auto out = openSoundOutput(SoundOptions{}, notice, error, &facts);
  ASSERT_TRUE(out);
  EXPECT_FALSE(facts.device);
  EXPECT_EQ(notice.rfind("sound is off: no audio device (", 0), 0u) << notice;
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  playTwoTones(*out);
}

TEST(Output, AWavFileThatCannotBeCreatedIsAnError) {
  std::string notice, error;
  auto out = openSoundOutput(SoundOptions{true, "/nonexistent-dir/x.wav"}, notice, error);
  EXPECT_FALSE(out);
  EXPECT_EQ(error.rfind("cannot create /nonexistent-dir/x.wav: ", 0), 0u) << error;
}

}  // namespace
}  // namespace kavrek
