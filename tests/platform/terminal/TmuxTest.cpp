// SPDX-License-Identifier: GPL-2.0-or-later
// The built game in a real terminal: the title screen as a player sees it,
// and every way out leaving the terminal's settings as they were and the
// cursor visible.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "TmuxSession.h"

namespace kavrek::testing {
namespace {

const std::initializer_list<std::string_view> kTitle = {"| |/ /", "-- Menü --", "-- Start --", "Beenden"};

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TmuxTest, TitleScreenThenInfoThenQuit) {
  TmuxSession s(TmuxSession::wrapped());
  ASSERT_TRUE(s.waitFor(kTitle)) << s.screen();
  EXPECT_TRUE(s.waitFor({"Kavrek"}));
  const std::string notices = readFile(s.path("stderr"));

  s.send({"Down"});
  ASSERT_TRUE(s.waitFor({"-- Info --"})) << s.screen();
  EXPECT_TRUE(s.waitForGone("-- Start --")) << s.screen();
  s.send({"Enter"});
  ASSERT_TRUE(s.waitFor({"INFO", "Viel Spaß!"})) << s.screen();
  EXPECT_EQ(s.screen().find("-- Menü --"), std::string::npos) << "the screen was cleared";

  // A blank ends the pause; the menu comes back with its first item marked.
  s.send({"Space"});
  ASSERT_TRUE(s.waitFor(kTitle)) << s.screen();
  s.send({"Down", "Down", "Enter"});
  ASSERT_EQ(s.exitStatus(), 0);
  EXPECT_EQ(readFile(s.path("before")), readFile(s.path("after")));
  EXPECT_EQ(readFile(s.path("stderr")), notices) << "nothing said after the start";
  EXPECT_TRUE(s.cursorVisible());
}

struct ExitPath {
  const char* name;
  std::function<void(TmuxSession&)> leave;
  int status;        // expected exit status
  bool exact;        // false: any death by a signal (a sanitizer may report first)
  bool quiet;        // nothing on stderr once the game is running
  bool screenStays;  // the title screen is left as it was
};

TEST_F(TmuxTest, EveryWayOutRestoresTheTerminal) {
  const auto kill = [](int sig) {
    return [sig](TmuxSession& s) {
      const int pid = s.childPid();
      ASSERT_GT(pid, 0);
      ::kill(pid, sig);
    };
  };
  const ExitPath paths[] = {
      // Beenden clears the screen first.
      {"Beenden",
       [](TmuxSession& s) {
         s.send({"Down", "Down", "Enter"});
       },
       0, true, true, false},
      {"SIGTERM", kill(SIGTERM), 128 + SIGTERM, true, false, true},  // the shell reports it
      {"SIGHUP", kill(SIGHUP), 0, true, true, true},
      {"SIGUSR1", kill(SIGUSR1), 128 + SIGUSR1, true, false, true},
      {"SIGALRM", kill(SIGALRM), 128 + SIGALRM, true, false, true},
      {"SIGSEGV", kill(SIGSEGV), 128 + SIGSEGV, false, false, true},
  };
  for (const ExitPath& p : paths) {
    SCOPED_TRACE(p.name);
    TmuxSession s(TmuxSession::wrapped());
    ASSERT_TRUE(s.waitFor(kTitle)) << s.screen();
    const std::string notices = readFile(s.path("stderr"));
    p.leave(s);
    const auto status = s.exitStatus();
    ASSERT_TRUE(status.has_value()) << s.screen();
    if (p.exact) {
      EXPECT_EQ(*status, p.status);
    } else {
      EXPECT_GE(*status, 128);
    }
    EXPECT_EQ(readFile(s.path("before")), readFile(s.path("after")));
    EXPECT_FALSE(readFile(s.path("before")).empty());
    if (p.quiet) {
      EXPECT_EQ(readFile(s.path("stderr")), notices);
    }
    EXPECT_TRUE(s.cursorVisible());
    EXPECT_EQ(s.format("#{wrap_flag}"), "1") << "lines wrap again";
    // The cursor waits below the game's 24 rows.
    EXPECT_EQ(s.format("#{cursor_y}"), "24");
    if (p.screenStays) {
      EXPECT_NE(s.screen().find("-- Menü --"), std::string::npos) << s.screen();
    }
  }
}

// Stopped by Ctrl+Z (the game gives the terminal back itself) or by a
// SIGSTOP from outside (the shell takes it back); either way fg brings the
// game back in raw mode with its whole screen drawn again.
TEST_F(TmuxTest, StopThenFgRedrawsAndTakesTheKeyboardAgain) {
  struct Stop {
    const char* name;
    std::function<void(TmuxSession&)> stop;
    // A SIGSTOP cannot be caught: the shell puts its own settings back, but
    // the cursor stays as the game had it until the game runs again.
    bool cursorShownWhileStopped;
  };
  const Stop stops[] = {
      {"Ctrl+Z", [](TmuxSession& s) { s.send({"C-z"}); }, true},
      {"SIGSTOP",
       [](TmuxSession& s) {
         // The pane runs sh, which runs the interactive shell, which runs the game.
         const std::string shell = std::to_string(s.childPid());
         const int game = std::atoi(readFile("/proc/" + shell + "/task/" + shell + "/children").c_str());
         ASSERT_GT(game, 0);
         ::kill(game, SIGSTOP);
       },
       false},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    TmuxSession s("env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(s.waitFor({"$"})) << s.screen();
    s.type("stty -g > before; " + gameBinary() + " --mute 2> stderr");
    s.send({"Enter"});
    ASSERT_TRUE(s.waitFor(kTitle)) << s.screen();
    const std::string notices = readFile(s.path("stderr"));

    stop.stop(s);
    ASSERT_TRUE(s.waitFor({"Stopped"})) << s.screen();
    if (stop.cursorShownWhileStopped) {
      EXPECT_TRUE(s.cursorVisible());
    }
    s.type("stty -g > stopped");
    s.send({"Enter"});
    ASSERT_TRUE(s.waitForFile("stopped"));

    s.type("fg");
    s.send({"Enter"});
    // Continued: the terminal is cleared and the whole screen drawn again.
    ASSERT_TRUE(s.waitForGone("Stopped")) << s.screen();
    ASSERT_TRUE(s.waitFor(kTitle)) << s.screen();
    // Keys reach the game at once, unechoed: the terminal is raw again.
    s.send({"Down"});
    ASSERT_TRUE(s.waitFor({"-- Info --"})) << s.screen();
    EXPECT_TRUE(s.waitForGone("-- Start --")) << s.screen();
    s.send({"Down", "Enter"});
    ASSERT_TRUE(s.waitFor({"$"}));
    s.type("st=$?; stty -g > after; echo $st > status");
    s.send({"Enter"});
    ASSERT_EQ(s.exitStatus(), 0);
    EXPECT_EQ(readFile(s.path("before")), readFile(s.path("stopped")));
    EXPECT_EQ(readFile(s.path("before")), readFile(s.path("after")));
    EXPECT_EQ(readFile(s.path("stderr")), notices);
    EXPECT_TRUE(s.cursorVisible());
  }
}

TEST_F(TmuxTest, ARecordingThatCouldNotBeWrittenIsSaidAtTheEnd) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  TmuxSession s(TmuxSession::wrapped("--mute --wav /dev/full"));
  ASSERT_TRUE(s.waitFor(kTitle)) << s.screen();
  s.send({"Down", "Down", "Enter"});
  ASSERT_EQ(s.exitStatus(), 1);
  const std::string said = readFile(s.path("stderr"));
  EXPECT_NE(said.find("kavrek: the recording is incomplete: cannot write /dev/full: "), std::string::npos)
      << said;
  EXPECT_EQ(readFile(s.path("before")), readFile(s.path("after")));
}

TEST_F(TmuxTest, SmallWindowShowsNoticeUntilLargeEnough) {
  TmuxSession s(TmuxSession::wrapped());
  ASSERT_TRUE(s.waitFor(kTitle)) << s.screen();
  s.resize(60, 20);
  ASSERT_TRUE(s.waitFor({"at least 80 x 24", "60 x 20"})) << s.screen();
  EXPECT_EQ(s.screen().find("-- Menü --"), std::string::npos);
  // Narrower still: the notice wraps at word breaks, none of it cut off.
  s.resize(50, 20);
  ASSERT_TRUE(s.waitFor({"50 x 20", "characters.", "The game goes on meanwhile."})) << s.screen();
  // The game went on underneath: a key still moves the selection.
  s.send({"Down"});
  s.resize(80, 24);
  ASSERT_TRUE(s.waitFor({"| |/ /", "-- Menü --", "-- Info --"})) << s.screen();
  EXPECT_EQ(s.screen().find("at least"), std::string::npos);
  s.send({"Down", "Enter"});
  ASSERT_EQ(s.exitStatus(), 0);
  EXPECT_EQ(readFile(s.path("before")), readFile(s.path("after")));
}

}  // namespace
}  // namespace kavrek::testing
