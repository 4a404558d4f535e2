// SPDX-License-Identifier: GPL-2.0-or-later
// The sound outputs themselves, in real time but briefly: SDL's "dummy"
// audio driver stands in for a device (it calls back like one and plays
// nothing); --mute gives the silent timer. Each plays two short tones with
// --wav and checks that the recording holds their 32 units sample for sample.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RealTimePlatform.h"
#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/audio/OpenSound.h"
#include "platform/sound/SoundSynth.h"

namespace kavrek {
namespace {

Nanos steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Real time with no screen and no keys: waits end at their deadline or wake().
using RealTime = testing::RealTimePlatform;

SoundOptions soundOptions(bool mute, const std::string& wav) {
  SoundOptions o;
  o.mute = mute;
  o.wavPath = wav;
  return o;
}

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

// Waits (briefly, in real time) until the device is closed or open, as asked.
bool deviceBecomes(SoundOutput& out, bool open) {
  const Nanos giveUp = steadyNow() + 10 * kSecond;
  while (soundFacts(out).deviceOpen != open) {
    if (steadyNow() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The two tones of playTwoTones as the synthesiser makes them from silence:
// 16 units of 440 Hz, 16 of 880 Hz, then the 1 ms fade (47 samples above
// level 0). A unit spans 82 or
// 83 samples by where it falls, so each tone spans 1318 or 1319 and the two
// together 2636 or 2637 (32 units are 2636.8 samples); this gives each way
// they may fall.
std::vector<std::vector<std::int16_t>> twoTonesAsRendered() {
  std::vector<std::vector<std::int16_t>> ways;
  for (const auto& [a, b] : {std::pair{1318, 1318}, std::pair{1318, 1319}, std::pair{1319, 1318}}) {
    SquareSynth synth(48000);
    std::vector<std::int16_t> s(static_cast<std::size_t>(a + b + 48));
    synth.render(440, s.data(), static_cast<std::size_t>(a));
    synth.render(880, s.data() + a, static_cast<std::size_t>(b));
    // The recording keeps the fade up to its last sample above level 0.
    s.resize(static_cast<std::size_t>(a + b) + synth.render(0, s.data() + a + b, 48));
    EXPECT_TRUE(synth.silent());
    ways.push_back(std::move(s));
  }
  return ways;
}

// Checks that samples [from, ...) are the two tones of playTwoTones, sample
// for sample as the synthesiser renders them: each tone at its pitch and
// exact length, faded in from silence and out to it (no click either end).
// Returns where the fade ends.
std::size_t expectTwoTones(const std::vector<std::int16_t>& s, std::size_t from) {
  std::size_t closest = 0;
  std::size_t closestEnd = from;
  for (const auto& way : twoTonesAsRendered()) {
    std::size_t same = 0;
    while (same < way.size() && from + same < s.size() && s[from + same] == way[same]) ++same;
    if (same == way.size()) return from + way.size();
    if (same >= closest) {
      closest = same;
      closestEnd = from + way.size();
    }
  }
  ADD_FAILURE() << "the recording from sample " << from << " differs from the two tones at sample "
                << from + closest << (from + closest < s.size() ? "" : " (the recording ends there)");
  return std::min(closestEnd, s.size());
}

class OutputTest : public ::testing::TestWithParam<bool> {};

TEST_P(OutputTest, RecordsExactlyWhatThePlayerSounded) {
  const bool mute = GetParam();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string path = ::testing::TempDir() + (mute ? "kavrek_timer.wav" : "kavrek_device.wav");
  std::string error, notice;
  SoundOptions options = soundOptions(mute, path);
  options.notice = [&](const std::string& text) { notice = text; };
  auto out = openSoundOutput(options, error);
  ASSERT_TRUE(out) << error;
  const SoundFacts facts = soundFacts(*out);
  EXPECT_EQ(facts.device, !mute) << notice;
  // --mute is what the player asked for: nothing to say.
  EXPECT_EQ(notice, "");
  playTwoTones(*out);

  std::vector<std::int16_t> s;
  const std::size_t n = wavSamples(path, &s);
  EXPECT_EQ(expectTwoTones(s, 0), n) << "the file ends with the fade";
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(DeviceAndTimer, OutputTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "SilentTimer" : "DummyDevice"; });

// The device closes once all has been quiet for the idle time and opens
// again for the next sound: each sound comes out whole, at its pitch, and
// the recording (fed by the device's callback) keeps the pause between.
TEST(Output, ADeviceAsleepWakesForATone) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string path = ::testing::TempDir() + "kavrek_asleep.wav";
  std::string error;
  SoundOptions options = soundOptions(false, path);
  options.idleHold = 20'000'000;
  auto out = openSoundOutput(options, error);
  ASSERT_TRUE(out) << error;
  ASSERT_TRUE(soundFacts(*out).device);
  RealTime rt;
  Console con(rt);
  Speaker sp(con, *out);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(deviceBecomes(*out, false)) << "round " << round;
    sp.tone(440, 0.5f);
    sp.tone(880, 0.5f);
    const Nanos giveUp = steadyNow() + 10 * kSecond;
    while (sp.busy() && steadyNow() < giveUp) con.pumpUntil(steadyNow() + 20'000'000);
    ASSERT_FALSE(sp.busy());
  }
  ASSERT_TRUE(deviceBecomes(*out, false));
  out->close();

  std::vector<std::int16_t> s;
  const std::size_t n = wavSamples(path, &s);
  const std::size_t first = expectTwoTones(s, 0);
  std::size_t second = first;
  while (second < n && s[second] == 0) ++second;
  // Asleep for at least the idle time in between.
  EXPECT_GE(second - first, 20u * 48u);
  // A tone from silence begins at the zero of its wave (its first sample,
  // at the first step of the fade, is exactly 0).
  if (second > first) --second;
  EXPECT_EQ(expectTwoTones(s, second), n);
  std::remove(path.c_str());
}

TEST(Output, NoDeviceGivesANoticeAndKeepsTheTiming) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  struct Case {
    std::string wav;
    std::string ends;
  };
  const std::string path = ::testing::TempDir() + "kavrek_nodevice.wav";
  for (const Case& c : {Case{"", ")"}, Case{path, "); the recording to " + path + " goes on"}}) {
    std::string error, notice;
    SoundOptions options = soundOptions(false, c.wav);
    options.notice = [&](const std::string& text) { notice = text; };
    auto out = openSoundOutput(options, error);
    ASSERT_TRUE(out);
    EXPECT_FALSE(soundFacts(*out).device);
    EXPECT_EQ(notice.rfind("sound is off: no audio device (", 0), 0u) << notice;
    EXPECT_TRUE(notice.size() > c.ends.size() && notice.substr(notice.size() - c.ends.size()) == c.ends)
        << notice;
    EXPECT_EQ(notice.find('\n'), std::string::npos);
    playTwoTones(*out);
    if (!c.wav.empty()) {
      std::vector<std::int16_t> s;
      EXPECT_EQ(expectTwoTones(s, 0), wavSamples(path, &s));
    }
  }
  std::remove(path.c_str());
}

// Without a device the notice says the recording goes on only while it
// does. Here the file may grow by one pair of tones and no more: once the
// next pair has failed to reach it, the notice says the recording has
// stopped, and after the end the output says why.
TEST(Output, NoDeviceNoticeSaysWhenTheRecordingStops) {
  const std::string path = ::testing::TempDir() + "kavrek_nodevice_full.wav";
  std::remove(path.c_str());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = 44 + 2 * 2684 + 100;
    const rlimit l{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(3);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::mutex m;
    std::vector<std::string> notices;
    std::string error;
    SoundOptions options = soundOptions(false, path);
    options.notice = [&](const std::string& text) {
      std::lock_guard lock(m);
      notices.push_back(text);
    };
    auto out = openSoundOutput(options, error);
    if (!out || soundFacts(*out).device) _exit(4);
    const std::string goesOn = "; the recording to " + path + " goes on";
    const std::string stopped = "; the recording to " + path + " has stopped";
    auto last = [&] {
      std::lock_guard lock(m);
      return notices.empty() ? std::string() : notices.back();
    };
    auto endsWith = [](const std::string& text, const std::string& end) {
      return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    if (!endsWith(last(), goesOn)) _exit(5);
    {
      RealTime rt;
      Console con(rt);
      Speaker sp(con, *out);
      for (int round = 0; round < 10 && !endsWith(last(), stopped); ++round) {
        sp.tone(440, 0.5f);
        sp.tone(880, 0.5f);
        const Nanos giveUp = steadyNow() + 10 * kSecond;
        while (sp.busy() && steadyNow() < giveUp) con.pumpUntil(steadyNow() + 20'000'000);
        con.pumpUntil(steadyNow() + 20'000'000);
      }
    }
    out->close();
    if (!endsWith(last(), stopped)) _exit(6);
    if (last().rfind("sound is off: no audio device (", 0) != 0) _exit(7);
    if (out->recordingError().rfind("cannot write " + path + ": ", 0) != 0) _exit(8);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "3: no file size limit, 4: a device opened, 5: the first notice did not "
         "say the recording goes on, 6: never said it stopped, 7: no longer said "
         "why sound is off, 8: the end did not say why";
  std::remove(path.c_str());
}

// The program ends in the middle of a tone: the recording fades out
// rather than stopping at full level.
TEST(Output, ATuneCutOffFadesOutInTheRecording) {
  const std::string path = ::testing::TempDir() + "kavrek_cut.wav";
  std::string error;
  auto out = openSoundOutput(soundOptions(true, path), error);
  ASSERT_TRUE(out) << error;
  {
    RealTime rt;
    Console con(rt);
    Speaker sp(con, *out);
    sp.tone(1000, 20.0f);  // about 1.1 s
    const Nanos until = steadyNow() + 100'000'000;
    while (steadyNow() < until) con.pumpUntil(until);
    ASSERT_TRUE(sp.busy());
    sp.stopSound();
  }
  out->close();
  std::vector<std::int16_t> s;
  const std::size_t n = wavSamples(path, &s);
  // How far the silent timer got in the tenth of a second depends on how
  // busy the machine is; what matters is that the tone was cut well before
  // its end and that there is enough of it to see the fade.
  ASSERT_GT(n, 400u);
  EXPECT_LT(n, 48000u);
  const double full = 0.3 * 32767;
  // Full level a little before the end, then down to silence over 1 ms.
  int loud = 0;
  for (std::size_t i = n - 200; i < n - 100; ++i) loud = std::max(loud, std::abs(static_cast<int>(s[i])));
  EXPECT_GT(loud, full * 0.9);
  for (std::size_t i = n - 48; i < n; ++i)
    EXPECT_LE(std::abs(s[i]), full * static_cast<double>(n - i) / 47 + 1) << n - i << " from the end";
  std::remove(path.c_str());
}

TEST(Output, AWavFileThatCannotBeCreatedIsAnError) {
  std::string error;
  auto out = openSoundOutput(soundOptions(true, "/nonexistent-dir/x.wav"), error);
  EXPECT_FALSE(out);
  EXPECT_EQ(error.rfind("cannot create /nonexistent-dir/x.wav: ", 0), 0u) << error;
}

}  // namespace
}  // namespace kavrek
