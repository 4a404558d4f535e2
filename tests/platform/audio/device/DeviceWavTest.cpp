// SPDX-License-Identifier: GPL-2.0-or-later
// The built game in a pseudo-terminal, its sound through a private sound
// server's null sink, recorded with --wav. Keys typed past the end of the
// first prompt's full line (255 characters) beep a quarter second each,
// each beep waiting for the one before. The recording is in the game's time
// however slow the device is to start (a sink that nobody reads takes its
// time): a run of beeps, a silence and a second run come out as they do with
// --mute. And it is whole, with a true header, when the terminal goes away
// while the beeps play (its master closed, or SIGHUP).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PtyGame.h"
#include "PulseServer.h"
#include "SinkMonitor.h"
#include "ToneList.h"
#include "platform/Platform.h"

namespace kavrek::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFullLine = 255;

std::string scratch(const std::string& name) {
  return ::testing::TempDir() + "kavrek_device_wav_" + std::to_string(getpid()) + "_" + name + ".wav";
}

// To the first prompt, with the game's sound on the server (or --mute).
bool toPrompt(PtyGame& game) {
  if (!game.waitForText("Beenden")) return false;
  game.write("\r");
  return game.waitForText("Was nun?");
}

// Ctrl+C and the key it asks for.
void interrupt(PtyGame& game) {
  game.write("\x03");
  game.waitForText("Unterbrochen");
  game.write(" ");
  game.exitStatus(10s);
}

// A full line and eight beeps typed at once, three seconds later eight
// more; the recording's tones.
std::vector<Tone> twoRuns(const std::vector<std::string>& args, const std::string& path) {
  std::remove(path.c_str());
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--wav", path});
  PtyGame game(all);
  EXPECT_TRUE(toPrompt(game)) << game.screen().text();
  const auto start = std::chrono::steady_clock::now();
  game.write(std::string(kFullLine + 8, '7'));
  while (std::chrono::steady_clock::now() < start + 3s) game.readFor(50ms);
  game.write(std::string(8, '7'));
  game.readFor(2500ms);
  interrupt(game);
  const Wav wav = readWav(path);
  std::remove(path.c_str());
  return toneList(wav.samples, wav.rate);
}

TEST(DeviceWav, ARunOfBeepsASilenceAndAnotherAreTheMuteOnesOnASinkNobodyReads) {
  PulseServer pulse;
  if (!pulse.start()) GTEST_SKIP() << "no PulseAudio server (scripts/deps test installs pulseaudio)";
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  const std::vector<Tone> device = twoRuns({}, scratch("device"));
  const std::vector<Tone> mute = twoRuns({"--mute"}, scratch("mute"));
  unsetenv("SDL_AUDIODRIVER");
  // Two runs of eight beeps, each beep its own sound, and the silence
  // between the runs: three seconds less the first run, as the keys came
  // (the test's own timing, within 60 ms).
  ASSERT_EQ(mute.size(), 31u) << ::testing::PrintToString(mute);
  ASSERT_EQ(device.size(), mute.size()) << ::testing::PrintToString(device);
  const long unit = 2048L * 48000 / kPitHz + 1;
  for (std::size_t i = 0; i < mute.size(); ++i) {
    EXPECT_EQ(device[i].frequency, mute[i].frequency) << i;
    EXPECT_LE(std::labs(device[i].samples - mute[i].samples), i == 15 ? 48000 * 6 / 100 : unit)
        << "entry " << i << ": " << device[i] << " with the device, " << mute[i] << " with --mute";
  }
  auto s = [](const Tone& t) { return static_cast<double>(t.samples) / 48000; };
  std::printf("the runs %.3f s apart with the device, %.3f s with --mute\n", s(device[15]), s(mute[15]));
}

struct HangUp {
  const char* name;
  bool reader;  // the sink is read (as a sound card plays), or nobody reads it
  bool signal;  // SIGHUP, else the terminal's master closed
};

void PrintTo(const HangUp& h, std::ostream* os) {
  *os << h.name;
}

class DeviceWavHangUp : public ::testing::TestWithParam<HangUp> {};

// Six seconds of beeps; the terminal goes away four seconds in: the file
// holds those four seconds, and its header says how much it holds.
TEST_P(DeviceWavHangUp, KeepsTheFourSecondsPlayed) {
  const HangUp& h = GetParam();
  PulseServer pulse;
  if (!pulse.start()) GTEST_SKIP() << "no PulseAudio server (scripts/deps test installs pulseaudio)";
  SinkMonitor monitor;
  if (h.reader) {
    ASSERT_TRUE(monitor.start());
  }
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  const std::string path = scratch(h.name);
  std::remove(path.c_str());
  {
    PtyGame game({"--wav", path});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(toPrompt(game)) << game.screen().text();
    const auto start = std::chrono::steady_clock::now();
    game.write(std::string(kFullLine + 24, '7'));
    while (std::chrono::steady_clock::now() < start + 4s) game.readFor(20ms);
    if (h.signal) {
      kill(game.pid(), SIGHUP);
    } else {
      game.hangUp();
    }
    ASSERT_TRUE(game.exitStatus(10s).has_value());
  }
  monitor.stop();
  const Wav wav = readWav(path);
  ASSERT_GT(wav.rate, 0);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  // The header's lengths are what the file holds.
  EXPECT_EQ(static_cast<long>(wav.dataBytes) + 44, size);
  EXPECT_EQ(static_cast<long>(wav.riffBytes) + 8, size);
  const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
  std::printf("%.3f s of beeps kept\n", seconds);
  EXPECT_GT(seconds, 3.9);
  EXPECT_LT(seconds, 4.2);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ways, DeviceWavHangUp,
                         ::testing::Values(HangUp{"MasterClosedSinkRead", true, false},
                                           HangUp{"SighupSinkRead", true, true},
                                           HangUp{"MasterClosedSinkUnread", false, false},
                                           HangUp{"SighupSinkUnread", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kavrek::testing
