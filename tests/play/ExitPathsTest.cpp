// SPDX-License-Identifier: GPL-2.0-or-later
// The built game played in a real terminal (tmux). The story's one way
// through: every prompt where the player expects it, the keys that ended
// waits standing typed at the next prompt, and the refuelling game starting
// with an empty tank. Then every way the game ends once it is under way: the
// exit status is 0, and the terminal is left as it was found (settings,
// cursor shown, default colours). The win is the whole game played through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>

#include "Walkthrough.h"

namespace kavrek::testing {
namespace {

struct ExitPath {
  const char* name;
  std::function<void(PlaySession&)> play;  // from the start to the end of the program
};

void PrintTo(const ExitPath& p, std::ostream* os) {
  *os << p.name;
}

void won(PlaySession& s) {
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(s));
  ASSERT_NO_FATAL_FAILURE(fillTank(s));
  ASSERT_NO_FATAL_FAILURE(finishEnding(s));
}

// The last key comes while the farewell blinks hidden: the terminal keeps
// the last screen with the farewell readable once the program has ended.
void wonEndingWhileTheFarewellIsHidden(PlaySession& s) {
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(s));
  ASSERT_NO_FATAL_FAILURE(fillTank(s));
  ASSERT_NO_FATAL_FAILURE(finishEnding(s, /*inHiddenPhase=*/true));
  ASSERT_TRUE(s.tmux().exitStatus(kScreenTimeout).has_value()) << s.screen();
  // Looked at for longer than a blink's phase: it stays.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.row(1), "Thanks for playing!!!") << s.screen();
    std::this_thread::sleep_for(100ms);
  }
}

void escWhileRefuelling(PlaySession& s) {
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(s));
  s.type("ABABABABAB");
  ASSERT_TRUE(s.waitFor({" 0.5"})) << s.screen();
  // Extended keys (their sequences begin with Esc) and Alt count for
  // nothing and end nothing; either case counts, each in its turn.
  for (std::string_view key : {"Up", "F1", "Home", "PageDown", "M-a", "M-b"}) s.tmux().send({key});
  s.type("BaBbAb");
  ASSERT_TRUE(s.waitFor({" 0.7"})) << s.screen();
  EXPECT_EQ(s.cells(13, 43, 4), " 0.7");
  // The countdown may tick once more before the Esc arrives; the rest of
  // the station must stay exactly as it was.
  const auto withoutClock = [&] {
    std::string rows;
    for (int r = 1; r <= 24; ++r) {
      if (r != 5) rows += s.row(r) + "\n";
    }
    return rows;
  };
  const std::string station = withoutClock();
  s.tmux().send({"Escape"});
  ASSERT_TRUE(s.tmux().exitStatus(kScreenTimeout).has_value()) << s.screen();
  EXPECT_EQ(withoutClock(), station) << "ended at once, the station left standing";
  EXPECT_EQ(s.cells(5, 70, 5), "Zeit:");
}

// An Esc that ends the last wait of the instructions waits in the keyboard
// buffer and ends the game at the loop's first poll.
void escAmongTheInstructionKeys(PlaySession& s) {
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  ASSERT_TRUE(s.press("Space"));
  ASSERT_TRUE(s.press("Space"));
  s.tmux().send({"Escape"});
}

// Ctrl+C while a reply is being typed: the break message after the typed
// text, then a key ends the program.
void ctrlCAtAPrompt(PlaySession& s) {
  ASSERT_TRUE(s.waitFor({"-- Menü --", "-- Start --"})) << s.screen();
  ASSERT_TRUE(s.attach());
  s.tmux().send({"Enter"});
  ASSERT_TRUE(s.waitFor({"Was nun?"})) << s.screen();
  expectPrompt(s, "? ");
  const int promptRow = s.cursorRow();
  s.type("3");
  expectPrompt(s, "? ", 1);
  s.tmux().send({"C-c"});
  ASSERT_TRUE(s.waitFor({"*Unterbrochen*", "Beliebige Taste zum Fortsetzen drücken"})) << s.screen();
  EXPECT_EQ(s.row(promptRow), "? 3*Unterbrochen*");
  EXPECT_EQ(s.row(promptRow + 1), "Beliebige Taste zum Fortsetzen drücken");
  EXPECT_FALSE(s.tmux().exitStatus(0ms).has_value()) << "it waits for a key";
  s.tmux().send({"Space"});
}

// The countdown runs out: 0.0 shown, the sirens over the frozen station
// (keys, Esc too, change nothing), the chant screen, the end.
void timeOut(PlaySession& s) {
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(s));
  // The countdown takes about 107 s: look now and then, not a hundred
  // times a second (0.0 stands for the first sweep, about 3.7 s).
  // On the way the time only falls, and the urging field holds nothing or
  // one whole message.
  const auto start = std::chrono::steady_clock::now();
  const auto due = start + 150s;
  const std::string urgings[] = {"           ", "Gib Gas!   ", "Beeil dich!", "Mach schon!", "Schneller! "};
  double last = 65.0;
  for (;;) {
    const std::string time = s.cells(5, 70, 11);
    if (time == "Zeit:   0.0") break;
    ASSERT_LT(std::chrono::steady_clock::now(), due) << s.screen();
    ASSERT_FALSE(s.tmux().exitStatus(0ms).has_value()) << "ended before the time ran out:\n" << s.screen();
    ASSERT_EQ(time.substr(0, 5), "Zeit:") << s.screen();
    const double left = std::atof(time.substr(5).c_str());
    EXPECT_LE(left, last) << time;
    last = left;
    const std::string urging = s.cells(17, 68, 11);
    EXPECT_NE(std::find(std::begin(urgings), std::end(urgings), urging), std::end(urgings))
        << "\"" << urging << "\"";
    std::this_thread::sleep_for(250ms);
  }
  std::printf("the countdown ran out after %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  s.tmux().send({"Escape"});
  // Line 1 (54 characters) and line 2 (71) on a cleared screen.
  const auto chant = [&] { return rowLength(s, 1) == 54 && rowLength(s, 2) == 71 && rowLength(s, 13) == 0; };
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!chant() && std::chrono::steady_clock::now() < end) {
    ASSERT_FALSE(s.tmux().exitStatus(0ms).has_value()) << "ended before the chant screen:\n" << s.screen();
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(chant()) << s.screen();
}

TEST(StoryInTmux, WinningPathReachesTheRefuellingGame) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  PlaySession s;
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(s));
}

class PlayExit : public ::testing::TestWithParam<ExitPath> {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(PlayExit, EndsWithStatusZeroAndATidyTerminal) {
  PlaySession s;
  ASSERT_NO_FATAL_FAILURE(GetParam().play(s));
  expectCleanExit(s);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PlayExit,
    ::testing::Values(ExitPath{"Won", won},
                      ExitPath{"WonEndingWhileTheFarewellIsHidden", wonEndingWhileTheFarewellIsHidden},
                      ExitPath{"EscWhileRefuelling", escWhileRefuelling},
                      ExitPath{"EscAmongTheInstructionKeys", escAmongTheInstructionKeys},
                      ExitPath{"CtrlCAtAPrompt", ctrlCAtAPrompt}, ExitPath{"TimeOut", timeOut}),
    [](const ::testing::TestParamInfo<ExitPath>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kavrek::testing
