// SPDX-License-Identifier: GPL-2.0-or-later
// The built game in a pseudo-terminal, with the test playing a terminal
// that speaks the keyboard protocol: every signal that ends the program
// leaves the terminal as it was; answers that come late, or never, and
// terminals that cannot show the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "PtyGame.h"
#include "TmuxSession.h"
#include "platform/terminal/TerminalPlatform.h"

namespace kavrek::testing {
namespace {

using namespace std::chrono_literals;

const std::string kAnswerProtocol = "\x1b[?0u\x1b[?62;22c";

// The game this test process started last (one runs at a time).
pid_t runningGame() {
  const std::string self = std::to_string(getpid());
  const std::string children = readFile("/proc/" + self + "/task/" + self + "/children");
  std::size_t end = children.find_last_not_of(' ');
  if (end == std::string::npos) return -1;
  const std::size_t start = children.find_last_of(' ', end);
  return std::atoi(children.substr(start == std::string::npos ? 0 : start + 1).c_str());
}

// The terminal the game runs in, opened from our side of it, to read its
// settings once the game has ended.
int openGamesTerminal(pid_t pid) {
  char path[256] = {};
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/0";
  if (readlink(link.c_str(), path, sizeof path - 1) <= 0) return -1;
  return ::open(path, O_RDWR | O_NOCTTY);
}

struct Ending {
  const char* name;
  int sig;
  bool fault;  // a fault: a sanitizer may report it and end in its own way
};

TEST(PtySignals, EverySignalThatEndsTheGameRestoresTheTerminal) {
  const rlimit noCores{0, 0};
  setrlimit(RLIMIT_CORE, &noCores);
  // Every signal whose default action ends the process (signal(7)), the
  // hang-up apart (the game ends quietly then, tested elsewhere).
  const Ending endings[] = {
      {"SIGINT", SIGINT, false},       {"SIGQUIT", SIGQUIT, false},   {"SIGTERM", SIGTERM, false},
      {"SIGUSR1", SIGUSR1, false},     {"SIGUSR2", SIGUSR2, false},   {"SIGALRM", SIGALRM, false},
      {"SIGVTALRM", SIGVTALRM, false}, {"SIGPROF", SIGPROF, false},   {"SIGIO", SIGIO, false},
      {"SIGXCPU", SIGXCPU, false},     {"SIGXFSZ", SIGXFSZ, false},   {"SIGPWR", SIGPWR, false},
      {"SIGSTKFLT", SIGSTKFLT, false}, {"SIGRTMIN", SIGRTMIN, false}, {"SIGRTMIN+5", SIGRTMIN + 5, false},
      {"SIGRTMAX", SIGRTMAX, false},   {"SIGSEGV", SIGSEGV, true},    {"SIGBUS", SIGBUS, true},
      {"SIGFPE", SIGFPE, true},        {"SIGILL", SIGILL, true},      {"SIGTRAP", SIGTRAP, true},
      {"SIGSYS", SIGSYS, true},        {"SIGABRT", SIGABRT, true},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    PtyGame game({"--mute"});
    ASSERT_TRUE(game.waitForBytes("\x1b[c"));
    game.write(kAnswerProtocol);
    ASSERT_TRUE(game.waitForBytes("\x1b[>31u")) << "flags pushed";
    ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();
    const pid_t pid = runningGame();
    ASSERT_GT(pid, 0);
    const int tty = openGamesTerminal(pid);
    ASSERT_GE(tty, 0);
    const std::size_t mark = game.raw().size();
    ::kill(pid, e.sig);
    const auto status = game.exitStatus();
    ASSERT_TRUE(status.has_value());
    if (e.fault) {
      EXPECT_NE(*status, 0);
    } else {
      EXPECT_EQ(*status, 128 + e.sig);
    }
    // Cooked mode again: lines, echo, signals from the keyboard, output
    // processing.
    termios t{};
    ASSERT_EQ(tcgetattr(tty, &t), 0);
    ::close(tty);
    EXPECT_TRUE(t.c_lflag & ICANON);
    EXPECT_TRUE(t.c_lflag & ECHO);
    EXPECT_TRUE(t.c_lflag & ISIG);
    EXPECT_TRUE(t.c_iflag & ICRNL);
    EXPECT_TRUE(t.c_oflag & OPOST);
    // The flags popped, autowrap on, the cursor shown.
    const std::string end = game.raw().substr(mark);
    EXPECT_NE(end.find("\x1b[<u"), std::string::npos) << ::testing::PrintToString(end);
    EXPECT_NE(end.find("\x1b[?7h"), std::string::npos);
    EXPECT_TRUE(game.screen().cursorVisible);
  }
}

// A signal that ends the program is never left to a handler that could not
// give the terminal back: one the program was started with ignored stays
// ignored, and the game goes on.
TEST(PtySignals, IgnoredAtStartStaysIgnored) {
  PtyGame game([] {
    signal(SIGUSR1, SIG_IGN);
    const std::string program = gameBinary();
    execl(program.c_str(), program.c_str(), "--mute", static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();
  const pid_t pid = runningGame();
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGUSR1);
  ::kill(pid, SIGPIPE);  // the game ignores it: a write that fails says enough
  game.write("\x1b[B");
  ASSERT_TRUE(game.waitForText("-- Info --")) << game.screen().text();
  game.write("\x1b[B\r");
  EXPECT_EQ(game.exitStatus(), 0);
}

// The first frame never waits for the terminal: the title is there before
// anything is answered, keys typed meanwhile are keys as usual, and the
// keyboard protocol is taken up when the answer comes.
TEST(PtySignals, AnswersThatComeLateAreTakenUpThen) {
  PtyGame game({"--mute"});
  ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();
  EXPECT_EQ(game.raw().find("\x1b[>31u"), std::string::npos);
  game.write("\x1b[B");
  ASSERT_TRUE(game.waitForText("-- Info --")) << game.screen().text();
  game.write(kAnswerProtocol);
  ASSERT_TRUE(game.waitForBytes("\x1b[>31u")) << "flags pushed";
  // Up, pressed and released, in the protocol's form.
  game.write("\x1b[A\x1b[1;1:3A");
  ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();
  const std::size_t mark = game.raw().size();
  game.write("\x1b[B\x1b[1;1:3B\x1b[B\x1b[1;1:3B\x1b[13u");
  ASSERT_TRUE(game.waitForBytes("\x1b[<u\x1b[c", mark)) << "flags popped";
  game.write("\x1b[13;1:3u\x1b[?62;22c");
  EXPECT_EQ(game.exitStatus(), 0);
}

// A terminal whose name promises 16 colours but which shows direct colour
// says so when asked: the game is drawn at once in 16 colours, then again
// in full in the exact ones.
TEST(PtySignals, DirectColourFoundByAskingTheTerminal) {
  PtyGame game({"--mute"}, "xterm");
  ASSERT_TRUE(game.waitForBytes("\x1bP$qm\x1b\\"));
  ASSERT_TRUE(game.waitForText("Beenden")) << game.screen().text();
  const std::string before = game.raw();
  const std::size_t probe = before.find("\x1b[38;2;");
  ASSERT_NE(probe, std::string::npos);
  EXPECT_EQ(before.find("\x1b[38;2;", probe + 1), std::string::npos) << "drawn in 16 colours first";
  // Where is the menu? Its text is drawn in yellow (14) or white (15).
  int row = 0, col = 0;
  for (int r = 1; r <= 24 && row == 0; ++r) {
    const std::size_t at = game.screen().rowText(r).find("Beenden");
    if (at != std::string::npos) {
      row = r;
      col = static_cast<int>(at) + 1;
    }
  }
  ASSERT_GT(row, 0);
  const VTermScreenCell first = game.screen().cell(row, col);
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&first.fg));

  const std::size_t mark = game.raw().size();
  game.write("\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?62;22c");
  ASSERT_TRUE(game.waitUntil([&] {
    const VTermScreenCell c = game.screen().cell(row, col);
    return VTERM_COLOR_IS_RGB(&c.fg) && game.screen().glyph(row, col) == U'B';
  })) << "redrawn in direct colour";
  const std::uint32_t fg = game.screen().rgb(game.screen().cell(row, col).fg);
  EXPECT_TRUE(fg == 0xFFFF55 || fg == 0xFFFFFF) << std::hex << fg;
  EXPECT_NE(game.raw().find("\x1b[2J", mark), std::string::npos) << "in full";
  game.write("\x1b[B\x1b[B\r");
  EXPECT_EQ(game.exitStatus(), 0);
}

// Terminals that cannot place the cursor get a clear word, no sequences,
// and the files named for a recording and a transcript are left as they were.
TEST(PtySignals, TerminalThatCannotShowTheGameIsRefused) {
  const std::string wav = ::testing::TempDir() + "kavrek_refused.wav";
  const std::string text = ::testing::TempDir() + "kavrek_refused.txt";
  for (const char* term : {"dumb", ""}) {
    SCOPED_TRACE(term);
    for (const std::string& path : {wav, text}) std::ofstream(path) << "kept";
    PtyGame game({"--mute", "--wav", wav, "--transcript", text}, term);
    EXPECT_EQ(game.exitStatus(), 1);
    for (const std::string& path : {wav, text}) {
      std::ifstream in(path);
      const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(held, "kept") << path;
    }
    const std::string said = game.stderrText();
    EXPECT_NE(said.find("cannot show the game"), std::string::npos) << said;
    EXPECT_NE(said.find("kavrek --plain"), std::string::npos) << said;
    EXPECT_EQ(game.raw().find('\x1b'), std::string::npos);
  }
  std::remove(wav.c_str());
  std::remove(text.c_str());
}

// The program's notice, given from another thread while the game waits for
// a key: below the game where the terminal has a 25th row, in the title
// where it has only 24.
TEST(PtySignals, NoticeShownBesideTheGame) {
  struct Case {
    int rows;
    bool onRow;
  };
  for (const Case c : {Case{25, true}, Case{24, false}}) {
    SCOPED_TRACE(c.rows);
    PtyGame game([rows = c.rows] {
      winsize ws{};
      ws.ws_row = static_cast<unsigned short>(rows);
      ws.ws_col = 80;
      ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);
      std::string error;
      auto platform = openTerminal(error);
      if (!platform) return 1;
      Screen s;
      s.at(1, 1) = Cell{'X', makeAttr(14, 1, false)};
      s.at(24, 80) = Cell{'Y', makeAttr(14, 1, false)};
      platform->present(s);
      std::vector<KeyEvent> keys;
      // The notice arrives while the game waits for a key; the wait goes
      // on (a notice ends no wait).
      std::thread from([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        platform->notice("no sound: the audio device is busy");
      });
      // "r": the window grows to 25 rows. "q": the end.
      for (;;) {
        keys.clear();
        while (keys.empty()) {
          if (!platform->wait(kForever, keys)) return 3;
        }
        if (keys[0].code != "r") break;
        ws.ws_row = 25;
        ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);
      }
      from.join();
      platform->shutdown();
      return keys.size() == 1 && keys[0].code == "q" ? 0 : 2;
    });
    ASSERT_TRUE(game.waitForBytes("no sound: the audio device is busy"));
    if (c.onRow) {
      ASSERT_TRUE(game.waitUntil([&] {
        return game.screen().rowText(25).find("no sound: the audio device is busy") == 0;
      })) << game.screen().text();
    } else {
      EXPECT_TRUE(game.waitForBytes("\x1b]2;Kavrek: no sound: the audio device is busy"));
      EXPECT_EQ(game.screen().text().find("no sound"), std::string::npos) << "nothing on the game's rows";
      // Grown to 25 rows: the notice moves below the game, the title is
      // given back.
      const std::size_t mark = game.raw().size();
      game.write("r");
      ASSERT_TRUE(game.waitUntil([&] {
        return game.screen().rowText(25).find("no sound: the audio device is busy") == 0;
      })) << game.screen().text();
      EXPECT_NE(game.raw().find("\x1b[23;2t", mark), std::string::npos) << "title given back";
    }
    EXPECT_EQ(game.screen().glyph(1, 1), U'X');
    EXPECT_EQ(game.screen().glyph(24, 80), U'Y');
    game.write("q");
    EXPECT_EQ(game.exitStatus(), 0);
    // Saying it again after the end is the program's part, not the front end's.
    EXPECT_EQ(game.stderrText(), "");
  }
}

}  // namespace
}  // namespace kavrek::testing
