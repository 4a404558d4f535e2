// SPDX-License-Identifier: GPL-2.0-or-later
// Live plain play in a real pseudo-terminal: keys read raw, the text plain,
// and the terminal's settings as they were on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PtyGame.h"

namespace kavrek::testing {
namespace {

using namespace std::chrono_literals;

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// In the pty: runs the game as a child, then says whether the terminal's
// settings are what they were before, and how the game ended. With
// `closedOutput` the game writes into a pipe that nobody reads; with
// `ignoreStops` it is started without job control (stops ignored).
int playAndCompare(bool closedOutput, bool ignoreStops) {
  termios before{};
  tcgetattr(STDIN_FILENO, &before);
  int out[2] = {-1, -1};
  if (closedOutput && pipe(out) != 0) return 1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (ignoreStops) signal(SIGTSTP, SIG_IGN);
    if (closedOutput) {
      dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
    }
    execl(KAVREK_BINARY, KAVREK_BINARY, "--plain", "--mute", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (closedOutput) {
    ::close(out[0]);
    ::close(out[1]);
  }
  std::printf("PID=%d;\n", static_cast<int>(pid));
  std::fflush(stdout);
  int status = 0;
  waitpid(pid, &status, 0);
  termios after{};
  tcgetattr(STDIN_FILENO, &after);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("\nENDED %d %s\n", code, sameSettings(before, after) ? "RESTORED" : "CHANGED");
  std::fflush(stdout);
  return 0;
}

bool hasEscape(const std::string& bytes) {
  return bytes.find('\x1b') != std::string::npos;
}

TEST(LivePlain, EveryWayOutGivesTheTerminalBack) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // sent one after another, once the game answered the one before
    std::vector<std::string> waitFor;
    int signal;  // sent from outside at the first prompt; 0 for none
    bool closedOutput;
    bool ignoreStops;
    const char* ended;
  };
  const Case cases[] = {
      {"Beenden in the menu",
       {"\x1b[B\x1b[B", "\r"},
       {"-- Start --", "[gewählt: Beenden]"},
       0,
       false,
       false,
       "ENDED 0 RESTORED"},
      {"Ctrl+C at a prompt",
       {"\r", "\x03", " "},
       {"-- Start --", "? ", "Fortsetzen"},
       0,
       false,
       false,
       "ENDED 0 RESTORED"},
      {"terminated from outside", {"\r"}, {"-- Start --"}, SIGTERM, false, false, "ENDED 143 RESTORED"},
      // Any signal whose default is to end the process, not only the usual ones.
      {"SIGUSR1 from outside", {"\r"}, {"-- Start --"}, SIGUSR1, false, false, "ENDED 138 RESTORED"},
      {"a time limit's SIGALRM", {"\r"}, {"-- Start --"}, SIGALRM, false, false, "ENDED 142 RESTORED"},
      {"nobody reads the text", {}, {}, 0, true, false, "ENDED 0 RESTORED"},
      // Without job control Ctrl+Z does nothing: the game goes on to Beenden.
      {"Ctrl+Z without job control",
       {"\x1a\x1b[B\x1b[B", "\r"},
       {"-- Start --", "[gewählt: Beenden]"},
       0,
       false,
       true,
       "ENDED 0 RESTORED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyGame pty([&] { return playAndCompare(c.closedOutput, c.ignoreStops); });
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      ASSERT_TRUE(pty.waitForBytes(c.waitFor[i])) << pty.raw();
      pty.write(c.keys[i]);
    }
    if (c.signal != 0) {
      ASSERT_TRUE(pty.waitForBytes("? ")) << pty.raw();
      const auto at = pty.raw().find("PID=");
      ASSERT_NE(at, std::string::npos);
      kill(std::atoi(pty.raw().c_str() + at + 4), c.signal);
    }
    ASSERT_TRUE(pty.waitForBytes(c.ended)) << pty.raw();
    EXPECT_EQ(pty.exitStatus(), 0);
    EXPECT_FALSE(hasEscape(pty.raw())) << pty.raw();
  }
}

TEST(LivePlain, TypedReplyFollowsItsPromptAndHangUpEndsCleanly) {
  PtyGame pty({"--plain", "--mute"});
  ASSERT_TRUE(pty.waitForBytes("-- Start --")) << pty.raw();
  pty.write("\r");
  // The prompt says what it wants: its "?" is not spoken.
  ASSERT_TRUE(pty.waitForBytes("\r\n? [Zahl, dann Enter] ")) << pty.raw();
  pty.write("3");
  ASSERT_TRUE(pty.waitForBytes("? [Zahl, dann Enter] 3")) << pty.raw();
  pty.write("\x7f");
  ASSERT_TRUE(pty.waitForBytes("? [Zahl, dann Enter] 3[gelöscht: 3]")) << pty.raw();
  pty.hangUp();
  EXPECT_EQ(pty.exitStatus(), 0);
  EXPECT_FALSE(hasEscape(pty.raw())) << pty.raw();
}

// 2, Up, Up, Backspace, 1, Enter typed in one burst at the first prompt:
// the two Ups beep (the second waits for the first) and the game takes 1.
// Live plain text and the terminal's transcript both tell the deletion and
// the reply the game took, on the prompt's line.
TEST(LivePlain, EditsBetweenBeepsAreToldAndTheReplyIsTheOneTaken) {
  const std::string path = ::testing::TempDir() + "kavrek_beeps_transcript.txt";
  for (bool transcript : {false, true}) {
    SCOPED_TRACE(transcript ? "terminal with --transcript" : "live --plain");
    std::remove(path.c_str());
    PtyGame pty(transcript ? std::vector<std::string>{"--mute", "--transcript", path}
                           : std::vector<std::string>{"--plain", "--mute"});
    auto shows = [&](std::string_view text) {
      return transcript ? pty.waitForText(text) : pty.waitForBytes(text);
    };
    ASSERT_TRUE(shows("-- Start --")) << pty.raw();
    pty.write("\r");
    ASSERT_TRUE(shows("(3) Ich laufe in die Nebenstrasse")) << pty.raw();
    pty.write(
        "2\x1b[A\x1b[A\x7f"
        "1\r");
    ASSERT_TRUE(shows("Du bleibst stehen")) << pty.raw();
    pty.hangUp();
    EXPECT_EQ(pty.exitStatus(), 0);
    std::string told = pty.raw();
    if (transcript) {
      std::ifstream in(path);
      told.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string line = transcript ? "\n? [Zahl, dann Enter] 2[gelöscht: 2]1\n"
                                        : "\n? [Zahl, dann Enter] 2[gelöscht: 2]1\r\n";
    EXPECT_NE(told.find(line), std::string::npos) << told;
    EXPECT_EQ(told.find("Du rennst los"), std::string::npos) << "the story of choice 2";
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace kavrek::testing
