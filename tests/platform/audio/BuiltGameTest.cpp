// SPDX-License-Identifier: GPL-2.0-or-later
// The built game's sound seen from outside, in a pseudo-terminal: what it
// says about the sound, and when; and a recording ended from outside while a
// tune plays (the terminal hangs up, or the game is asked to end), whose WAV
// file must say in its header exactly what it holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "PtyGame.h"

namespace kavrek::testing {
namespace {

std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Plays to the first game-over screen and its tune.
void loseOnce(PtyGame& game) {
  ASSERT_TRUE(game.waitForText("Beenden")) << game.screen().text();
  game.write("\r");
  ASSERT_TRUE(game.waitForText("Was nun?")) << game.screen().text();
  game.write("1\r");
  ASSERT_TRUE(game.waitUntil([&] { return game.screen().text().find("Was nun?") == std::string::npos; }));
  game.write(" ");
  ASSERT_TRUE(game.waitForText("Game Over!")) << game.screen().text();
}

struct Ending {
  const char* name;
  int signal;  // 0: the terminal hangs up
};

void PrintTo(const Ending& e, std::ostream* os) {
  *os << e.name;
}

class SignalEndTest : public ::testing::TestWithParam<Ending> {};

// Ended a moment after the tune first reached the file: the file holds the
// tune up to the end, not just the whole blocks written so far, and its
// header says so; the program ends by the signal it was sent.
TEST_P(SignalEndTest, LeavesAWavFileWithEverythingPlayed) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string path = ::testing::TempDir() + "kavrek_signal_" + GetParam().name + ".wav";
  std::remove(path.c_str());
  PtyGame game({"--wav", path});
  ASSERT_NO_FATAL_FAILURE(loseOnce(game));
  // Into the tune (the long one of the three tunes reaches the file in
  // blocks while it plays, a short one once it is over).
  struct stat st {};
  ASSERT_TRUE(game.waitUntil([&] { return stat(path.c_str(), &st) == 0 && st.st_size > 44; }))
      << "the tune is being recorded";
  const off_t firstBlock = st.st_size;
  // A little more is played, not yet a whole block more.
  game.readFor(std::chrono::milliseconds(200));
  if (GetParam().signal == 0) {
    game.hangUp();
  } else {
    kill(game.pid(), GetParam().signal);
  }
  const auto status = game.exitStatus();
  ASSERT_TRUE(status.has_value());
  if (GetParam().signal != 0) {
    EXPECT_EQ(*status, 128 + GetParam().signal);
  }
  const auto b = readBytes(path);
  ASSERT_GT(b.size(), 44u + 2 * 4800);
  EXPECT_EQ(le32(b, 40), b.size() - 44);
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_GE(static_cast<off_t>(b.size()), firstBlock);
  // (A short tune reaches the file whole once it is over; the long one in
  // blocks while it plays, and then what followed the last block must be
  // there too.)
  EXPECT_NE((b.size() - 44) % (1 << 16), 0u) << "the file ends where the sound did, not at a block";
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndTest,
                         ::testing::Values(Ending{"HangUp", 0}, Ending{"Terminate", SIGTERM},
                                           Ending{"Interrupt", SIGINT}, Ending{"Quit", SIGQUIT},
                                           Ending{"User1", SIGUSR1}, Ending{"User2", SIGUSR2}),
                         [](const auto& p) { return std::string(p.param.name); });

// Recording to a pipe whose reader takes nothing: the game plays on. Keys
// typed past the end of a full line beep at the first prompt, each beep
// waiting for the one before to end (the pipe long since full); what is typed after them shows;
// Ctrl+C and a key end the game, which then says the recording is
// incomplete, status 1. The end gives the stalled reader a tenth of a second instead of two.
TEST(BuiltGame, AStalledPipeNeverStopsTheGame) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("KAVREK_WAV_GRACE", "100", 1);
  const std::string path = ::testing::TempDir() + "kavrek_stalled_game.fifo";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int readFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readFd, 0);
  fcntl(readFd, F_SETPIPE_SZ, 4096);  // the smallest pipe: one beep fills it
  PtyGame game({"--wav", path});
  unsetenv("KAVREK_WAV_GRACE");
  ASSERT_TRUE(game.waitForText("Beenden")) << game.screen().text();
  game.write("\r");
  ASSERT_TRUE(game.waitForText("Was nun?")) << game.screen().text();
  // A full line (255 characters), then four more: four beeps of a quarter
  // second. Then Backspace and a 1 at its end.
  game.write(std::string(259, 'x'));
  game.write(
      "\x7f"
      "1");
  ASSERT_TRUE(game.waitForText(std::string(16, 'x') + "1 ")) << "the game stopped: " << game.screen().text();
  game.write("\x03");  // Ctrl+C, then the key it asks for
  ASSERT_TRUE(game.waitForText("Unterbrochen")) << game.screen().text();
  game.write(" ");
  EXPECT_EQ(game.exitStatus(std::chrono::seconds(10)), 1);
  const std::string err = game.stderrText();
  EXPECT_EQ(err.rfind("kavrek: the recording is incomplete: ", 0), 0u) << err;
  ::close(readFd);
  unlink(path.c_str());
}

TEST(BuiltGame, AFifoWithoutAReaderIsSaidBeforeTheGameStarts) {
  const std::string path = ::testing::TempDir() + "kavrek_noreader.fifo";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  PtyGame game({"--mute", "--wav", path});
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.stderrText(), "kavrek: cannot record to " + path +
                                   ": no program is reading from it (start the reader first)\n");
  EXPECT_EQ(game.screen().text().find("Beenden"), std::string::npos) << "nothing drawn";
  unlink(path.c_str());
}

struct Said {
  const char* name;
  const char* driver;
  std::vector<std::string> args;
  std::string after;             // what stderr holds after the end ("" : nothing)
  const char* device = nullptr;  // the device SDL is to open (AUDIODEV)
};

void PrintTo(const Said& s, std::ostream* os) {
  *os << s.name;
}

class NoticeTest : public ::testing::TestWithParam<Said> {};

// Nothing is written over the game's screen; why the game is silent is said
// again once the terminal is given back, where it stays readable. --mute
// was asked for and needs no word.
TEST_P(NoticeTest, WhySoundIsOffIsSaidAfterTheEnd) {
  const Said& c = GetParam();
  setenv("SDL_AUDIODRIVER", c.driver, 1);
  if (c.device) {
    setenv("AUDIODEV", c.device, 1);
  } else {
    unsetenv("AUDIODEV");
  }
  PtyGame game(c.args);
  ASSERT_TRUE(game.waitForText("Beenden")) << game.screen().text();
  // Long enough for the device to have been tried.
  game.waitUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(game.stderrText(), "") << "written while the game is on screen";
  game.write("\x1b[B\x1b[B\r");
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(game.stderrText(), c.after);
}

const std::string kWav = "/dev/null";
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeTest,
    ::testing::Values(
        Said{"NoDevice",
             "no-such-driver",
             {},
             "kavrek: sound is off: no audio device (Audio target 'no-such-driver' not available)\n"},
        Said{"NoDeviceRecording",
             "no-such-driver",
             {"--wav", kWav},
             "kavrek: sound is off: no audio device (Audio target 'no-such-driver' not available); the "
             "recording to /dev/null goes on\n"},
        Said{"Mute", "no-such-driver", {"--mute"}, ""}, Said{"Device", "dummy", {}, ""},
        // ALSA's library has its own say about a card it cannot find, on
        // standard error: it is kept off the screen as well.
        Said{"AlsaWithoutItsCard",
             "alsa",
             {},
             "kavrek: sound is off: no audio device (ALSA: Couldn't open audio device: No such device)\n",
             "hw:kavrek-no-such-card"}),
    [](const auto& p) { return std::string(p.param.name); });

// Where the player reads: the plain-text front end tells why the game is
// silent among the game's own lines, while it plays, with what becomes of
// the recording; and the same is said again after the end.
TEST(BuiltGame, WhySoundIsOffIsToldWhereThePlayerReads) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::string why =
      "sound is off: no audio device (Audio target 'no-such-driver' not available); the recording to "
      "/dev/null "
      "goes on";
  PtyGame game({"--plain", "--wav", "/dev/null"});
  ASSERT_TRUE(game.waitForBytes("[kavrek: " + why + "]")) << game.raw();
  EXPECT_EQ(game.stderrText(), "") << "written while the game is on screen";
  game.write("\x1b[B\x1b[B\r");
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(game.stderrText(), "kavrek: " + why + "\n");
}

}  // namespace
}  // namespace kavrek::testing
