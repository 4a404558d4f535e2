// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl+Z and the ways out as shells and terminals expect them, in the
// terminal and in live plain text alike: a stop stops the whole job and fg
// brings the game back; where no shell could continue it, Ctrl+Z does
// nothing and Ctrl+C never reaches the kernel; every keyboard-protocol push
// is popped exactly once, however the game ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>

#include "GameBinary.h"
#include "PtyGame.h"
#include "TmuxSession.h"

namespace kavrek::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPush = "\x1b[>31u";
constexpr std::string_view kPop = "\x1b[<u";
const std::string kAnswerProtocol = "\x1b[?0u\x1b[?62;22c";

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// The shell's prompt on the last line: the game has ended and keys typed
// now are the shell's.
bool backAtThePrompt(const TmuxSession& s) {
  for (int i = 0; i < 250; ++i) {
    const std::string screen = s.screen();
    const std::size_t end = screen.find_last_not_of('\n');
    if (end != std::string::npos && screen.compare(end - 1, 2, "\n$") == 0) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// An interactive shell with job control runs the game in a job of more than
// one process: a pipeline into tee, or a wrapper that does not exec it.
// Ctrl+Z must stop all of it, so that the shell says so and gives its
// prompt; fg continues the game, which answers keys at once.
TEST(JobControl, CtrlZStopsTheWholeJobAndFgResumesIt) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  struct Job {
    const char* name;
    std::string command;
    std::string_view shown;  // on the screen once the game is there
    std::string_view after;  // on the screen once Down has been taken
  };
  const std::string game = shellQuote(gameBinary());
  const Job jobs[] = {
      {"plain text into tee", game + " --plain --mute | tee plain.txt", "Beenden", "hlt: Info]"},
      {"terminal under a wrapper", "bash -c '" + gameBinary() + " --mute; echo wrapper-$((1+1))-went-on'",
       "-- Start --", "-- Info --"},
  };
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    TmuxSession s("env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(s.waitFor({"$"})) << s.screen();
    s.type("cd " + shellQuote(s.path("")) + "; stty -g > before; " + job.command);
    s.send({"Enter"});
    ASSERT_TRUE(s.waitFor({job.shown})) << s.screen();

    s.send({"C-z"});
    ASSERT_TRUE(s.waitFor({"Stopped"})) << s.screen();
    // The shell has the terminal, in its own settings, and answers.
    s.type("stty -g > stopped; echo shell-$((6*7))");
    s.send({"Enter"});
    ASSERT_TRUE(s.waitFor({"shell-42"})) << s.screen();
    EXPECT_EQ(readFile(s.path("before")), *s.waitForFile("stopped"));

    EXPECT_EQ(s.screen().find("wrapper-2-went-on"), std::string::npos) << "the job ran on while stopped";

    s.type("fg");
    s.send({"Enter"});
    s.send({"Down"});
    ASSERT_TRUE(s.waitFor({job.after})) << s.screen();
    s.send({"Down", "Enter"});
    ASSERT_TRUE(backAtThePrompt(s)) << s.screen();
    s.type("echo status-${PIPESTATUS[0]}");
    s.send({"Enter"});
    EXPECT_TRUE(s.waitFor({"status-0"})) << s.screen();
  }
}

// A game whose process group no shell could continue (here the pty's own
// session leader, as under setsid or a terminal started with the game as its
// command) keeps the terminal raw through a paste full of Ctrl+Z and Ctrl+C:
// nothing is given back and taken again, and no Ctrl+C becomes a signal.
TEST(JobControl, WithoutAShellCtrlZDoesNothingAndCtrlCStaysAKey) {
  struct Mode {
    const char* name;
    std::vector<std::string> args;
    std::string_view answered;  // shown once Down has been taken
  };
  const Mode modes[] = {
      {"terminal", {"--mute"}, "-- Info --"},
      {"plain text", {"--plain", "--mute"}, "hlt: Info]"},
  };
  std::string paste;
  // The title menu takes a key every tenth of a second: a short paste.
  for (int i = 0; i < 15; ++i) paste += i % 3 == 0 ? "\x03" : "\x1a";
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    PtyGame game(mode.args);
    ASSERT_TRUE(game.waitForText("Beenden")) << game.raw();
    const std::size_t before = game.raw().size();
    game.write(paste);
    game.write("\x1b[B");  // Down
    ASSERT_TRUE(game.waitForText(mode.answered)) << game.screen().text();
    const std::string during = game.raw().substr(before);
    EXPECT_EQ(count(during, kPop), 0u) << "the terminal was given back";
    EXPECT_EQ(count(during, "\x1b[?25h"), 0u) << "the cursor was shown again";
    game.write("\x1b[B\r");  // Beenden
    EXPECT_EQ(game.finish(), 0) << "ended by a signal?";
  }
}

// The terminal speaks the keyboard protocol, so the game pushes its flags;
// whichever way the game leaves the terminal, for good or for a while, every
// push has its pop, and never a second one. A hang-up here leaves the
// terminal open (SIGHUP sent while someone still reads it).
TEST(JobControl, EveryPushOfTheKeyboardProtocolIsPoppedOnce) {
  struct Way {
    const char* name;
    std::function<void(PtyGame&)> leave;
    bool shell;  // run under a shell with job control (Ctrl+Z must stop)
    std::size_t pushes;
  };
  const Way ways[] = {
      {"Beenden", [](PtyGame& g) { g.write("\x1b[B\x1b[B\r"); }, false, 1},
      {"SIGTERM", [](PtyGame& g) { ::kill(g.pid(), SIGTERM); }, false, 1},
      {"SIGHUP", [](PtyGame& g) { ::kill(g.pid(), SIGHUP); }, false, 1},
      // Stopped, continued by the shell's fg (the flags pushed again), then Beenden.
      {"Ctrl+Z",
       [](PtyGame& g) {
         const std::size_t from = g.raw().size();
         g.write("\x1a");
         ASSERT_TRUE(g.waitForBytes(kPush, from)) << "pushed again after fg";
         g.write("\x1b[B\x1b[B\r");
       },
       true, 2},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // bash with job control runs the game as a job of its own and continues
    // it at once when it stops; exec'd otherwise, so that pid() is the game.
    const std::string game = shellQuote(gameBinary()) + " --mute";
    const std::string script =
        way.shell ? "exec 2>/dev/tty; set -m; " + game + "; fg; exit 0" : "exec " + game;
    PtyGame g("/bin/bash", {"--norc", "--noprofile", "-c", script}, PtyOptions{});
    ASSERT_TRUE(g.waitForBytes("\x1b[c")) << g.raw() << g.stderrText();
    g.write(kAnswerProtocol);
    ASSERT_TRUE(g.waitForBytes(kPush)) << "flags pushed";
    ASSERT_TRUE(g.waitForText("-- Start --")) << g.screen().text();
    way.leave(g);
    g.finish();
    EXPECT_EQ(count(g.raw(), kPush), way.pushes) << g.raw();
    EXPECT_EQ(count(g.raw(), kPop), way.pushes) << g.raw();
  }
}

}  // namespace
}  // namespace kavrek::testing
