// SPDX-License-Identifier: GPL-2.0-or-later
// The seven-car puzzle: its question, the hint screen and its timed pause,
// the car list, the in-place re-prompt, and where the answers lead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story/StorySupport.h"

namespace kavrek {
namespace {

using namespace storytest;

// Ten rows counting the blank first and last, so the prompt follows ten rows below the start: a
// list from row 1 puts it on row 11, one from row 10 on row 20.
const std::vector<std::string> kCarListRows = {
    "",
    " 1     2     3     4     5    6    7",
    "1. Dienstwagen 1",
    "2. Dienstwagen 2",
    "3. Dienstwagen 3",
    "4. Dienstwagen 4",
    "5. Dienstwagen 5",
    "6. Dienstwagen 6",
    "7. Dienstwagen 7",
    "",
};

// The tips single out car 3, the reply the tests use as the right one: 4 is ruled out twice, the
// ends 1 and 7 lack a neighbour on one side, 5 and 6 are alike though only one motor runs, and of
// 2 and 3 the right-hand one is 3.
const std::vector<std::string> kHintRows = {
    "4 Tips:",
    "Auf jeden Fall ist einer der am Rande stehenden aus.",
    "Der Wagen rechts von Nr. 3 ist es nicht, der Wagen links von Nr. 5 auch nicht.",
    "Er steht links und rechts von ausgeschalteten Fahrzeugen.",
    "Nr. 6 ist genauso wie Nr. 5",
    "Nun bleiben nur noch zwei (sie stehen nebeneinander), es wird der rechte sein.",
};

class CarPuzzleTest : public Playthrough {
 protected:
  // The way to the puzzle is scripted before the test body runs, so a test adds only what happens
  // from the question on.
  CarPuzzleTest() { follow(wayThrough(false, SceneId::CarPuzzle)); }

  // Turns the code page 437 cells into UTF-8 without trailing blanks, so that rows compare with
  // plain literals and a blank row equals "".
  std::string row(const SimPlatform& s, int r) const { return cp437::toUtf8(trimmed(s.shownRow(r))); }

  // The car list from `first` on, with the prompt and nothing typed below it.
  void expectCarList(const SimPlatform& s, int first) const {
    for (std::size_t i = 0; i < kCarListRows.size(); ++i) {
      EXPECT_EQ(row(s, first + static_cast<int>(i)), kCarListRows[i])
          << "row " << first + static_cast<int>(i);
    }
    const int promptRow = first + static_cast<int>(kCarListRows.size());
    // The prompt is converted first so that each letter counts as one cell. It fills 38 columns;
    // the other 42 must be blank, with the cursor right behind it in column 39.
    EXPECT_EQ(s.shownRow(promptRow), cp437::fromUtf8(kCarPrompt) + std::string(80 - 38, ' '));
    EXPECT_EQ(s.shown().cursorRow, promptRow);
    EXPECT_EQ(s.shown().cursorCol, 39);
    for (int r = promptRow + 1; r <= 24; ++r) EXPECT_EQ(row(s, r), "") << "row " << r;
  }
};

TEST_F(CarPuzzleTest, TheQuestion) {
  script.check(kQuestionMarker, [&](SimPlatform& s) {
    EXPECT_EQ(row(s, 1), "Sieben Dienst-Wagen stehen hier.");
    EXPECT_EQ(row(s, 2), "Nur bei einem rattert der Motor. Aber welcher es ist?");
    EXPECT_EQ(row(s, 3), "");
    EXPECT_EQ(row(s, 4), "(1) Bitte bitte! Einen Tip!");
    EXPECT_EQ(row(s, 5), "(2) Ich rate mal.");
    EXPECT_EQ(s.shownRow(6), "> " + std::string(78, ' '));
    EXPECT_EQ(s.shown().cursorCol, 3);
    for (int r = 7; r <= 24; ++r) EXPECT_EQ(row(s, r), "");
    // Stop leaves the game from inside the check. Expecting it outside also proves that the check
    // ran, since a question that never appeared would throw nothing.
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
}

TEST_F(CarPuzzleTest, GuessingShowsTheCarListFromRowOne) {
  script.when(kQuestionMarker, keysOf("2\r"));
  script.check(kCarPrompt, [&](SimPlatform& s) {
    expectCarList(s, 1);
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
}

TEST_F(CarPuzzleTest, HintsThenTwoSecondsThenTheCarList) {
  Nanos hintsShown = 0;
  Nanos listShown = 0;
  script.when(kQuestionMarker, keysOf("1\r"));
  script.check("4 Tips:", [&](SimPlatform& s) {
    hintsShown = s.now();
    // The hints fill rows 4 to 9, so the cursor waits on row 10, where the list's blank first row
    // goes after the pause.
    EXPECT_EQ(row(s, 10), "");  // nothing below the hints yet
    EXPECT_EQ(s.shown().cursorRow, 10);
  });
  script.check(kCarPrompt, [&](SimPlatform& s) {
    listShown = s.now();
    EXPECT_NE(row(s, 1), "");
    EXPECT_NE(row(s, 2), "");
    EXPECT_EQ(row(s, 3), "");
    for (std::size_t i = 0; i < kHintRows.size(); ++i)
      EXPECT_EQ(row(s, 4 + static_cast<int>(i)), kHintRows[i]);
    expectCarList(s, 10);
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
  // 36 ticks from the tick the pause began in.
  EXPECT_GT(listShown - hintsShown, tickStart(35) - tickStart(0));
  // The pause may begin partway through a tick, which shortens the first one: the wait is longer
  // than 35 whole ticks and reaches 36 only when it begins right at a tick's start.
  EXPECT_LE(listShown - hintsShown, tickStart(36) - tickStart(0));
}

TEST_F(CarPuzzleTest, OtherRepliesAtTheQuestionAskItAgain) {
  Screen first;
  script.check(kQuestionMarker, [&](SimPlatform& s) { first = s.shown(); });
  for (const char* other : {"", "3", "0", "1 1", "eins"}) {
    script.when(kQuestionMarker, keysOf(std::string(other) + "\r"));
    // The reply is captured by value because the check runs later, inside runGame, when the loop
    // variable is gone; the first screen outlives the run and can be held by reference.
    script.check(kQuestionMarker, [&, other](SimPlatform& s) {
      EXPECT_TRUE(sameLook(s.shown(), first)) << "after \"" << other << "\"\n" << s.dump();
    });
  }
  script.when(kQuestionMarker, keysOf("2\r"));
  script.check(kCarPrompt, [&](SimPlatform& s) {
    expectCarList(s, 1);  // no hints
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
}

// The parameter says whether the hints are shown first, which moves the prompt from row 11 to row
// 20.
class CarPromptAgain : public CarPuzzleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CarPromptAgain, NoCarNumberIsWipedAndAskedAgainInPlace) {
  const bool hints = GetParam();
  Screen first;
  script.when(kQuestionMarker, keysOf(hints ? "1\r" : "2\r"));
  script.check(kCarPrompt, [&](SimPlatform& s) { first = s.shown(); });
  // 0 and 8 lie just outside the range; "03", "3." and "33" contain the right digit but must not
  // pass for it. From row 20, eight replies that each kept a row would run off the screen, so the
  // unchanged look also shows the wiping.
  for (const char* other : {"0", "8", "03", "3.", "drei", "", "33", "-3"}) {
    script.when(kCarPrompt, keysOf(std::string(other) + "\r"));
    script.check(kCarPrompt, [&, other](SimPlatform& s) {
      EXPECT_TRUE(sameLook(s.shown(), first)) << "after \"" << other << "\"\n" << s.dump();
    });
  }
  script.when(kCarPrompt, keysOf("3\r"));
  script.check(marker(SceneId::PuzzleSolved), [&](SimPlatform& s) {
    expectScene(s, SceneId::PuzzleSolved);
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

INSTANTIATE_TEST_SUITE_P(HintsOrNot, CarPromptAgain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Hints" : "NoHints";
                         });

TEST_F(CarPuzzleTest, ARefusedLineStaysAboveTheWipedRow) {
  script.when(kQuestionMarker, keysOf("2\r"));
  script.when(kCarPrompt, keysOf("1,2\r"));
  // The comma gets the line refused: row 11 keeps it, row 13 takes the message and row 14 the new
  // prompt. The 9 is taken as a reply but is no car, so only row 14 is wiped.
  script.when("Korrigieren Sie die Eingabe", keysOf("9\r"));
  script.check(kCarPrompt, [&](SimPlatform& s) {
    for (std::size_t i = 0; i < kCarListRows.size(); ++i)
      EXPECT_EQ(row(s, 1 + static_cast<int>(i)), kCarListRows[i]);
    EXPECT_EQ(row(s, 11), std::string(kCarPrompt) + "1,2");
    EXPECT_EQ(row(s, 12), "");
    EXPECT_EQ(row(s, 13), "Korrigieren Sie die Eingabe");
    EXPECT_EQ(s.shownRow(14), cp437::fromUtf8(kCarPrompt) + std::string(42, ' '));
    EXPECT_EQ(s.shown().cursorRow, 14);
    EXPECT_EQ(s.shown().cursorCol, 39);
    EXPECT_EQ(row(s, 15), "");
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

TEST_F(CarPuzzleTest, OnlyTheRowAboveTheCursorIsWiped) {
  // A reply long enough to wrap: its first part stays on the prompt row, the
  // wiped row is the one it ended on, and the prompt comes back there.
  const std::string longReply(50, 'x');
  script.when(kQuestionMarker, keysOf("2\r"));
  // Of the 50 letters 42 fit behind the prompt on row 11 and 8 wrap to row 12; Enter moves the
  // cursor to row 13, so row 12 is wiped.
  script.when(kCarPrompt, keysOf(longReply + "\r"));
  script.check(kCarPrompt, [&](SimPlatform& s) {
    EXPECT_EQ(row(s, 11), std::string(kCarPrompt) + std::string(42, 'x'));
    EXPECT_EQ(s.shownRow(12), cp437::fromUtf8(kCarPrompt) + std::string(42, ' '));
    EXPECT_EQ(s.shown().cursorRow, 12);
    for (std::size_t i = 0; i < kCarListRows.size(); ++i)
      EXPECT_EQ(row(s, 1 + static_cast<int>(i)), kCarListRows[i]);
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
}

TEST_F(CarPuzzleTest, KeyCuttingTheHintPauseShortIsTypedAtThePrompt) {
  Nanos hintsShown = 0;
  script.when(kQuestionMarker, keysOf("1\r"));
  script.check("4 Tips:", [&](SimPlatform& s) { hintsShown = s.now(); });
  script.when("4 Tips:", {"3"}, 300 * kMillis);
  script.check(kCarPrompt, [&](SimPlatform& s) {
    EXPECT_EQ(s.now() - hintsShown, 300 * kMillis);
    EXPECT_EQ(row(s, 20), std::string(kCarPrompt) + "3");
  });
  // Enter alone completes the reply, because the 3 that ended the pause is already on the line.
  // Had it been lost, this would be an empty reply and the solved screen would not come.
  script.when(kCarPrompt, {kEnter});
  script.check(marker(SceneId::PuzzleSolved), [](SimPlatform&) { throw Stop{}; });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

TEST_F(CarPuzzleTest, EnterCuttingTheHintPauseShortAsksAgain) {
  script.when(kQuestionMarker, keysOf("1\r"));
  script.when("4 Tips:", {kEnter}, 300 * kMillis);
  script.check(kCarPrompt, [&](SimPlatform& s) {
    expectCarList(s, 10);
    // The Enter that ended the pause has been used up as an empty reply, so it cannot answer the
    // prompt a second time.
    EXPECT_TRUE(con.keyBuffer().empty());
    throw Stop{};
  });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

// Each car needs a World of its own, since a wrong guess plays the story through to the game over.
TEST(CarPuzzleCars, EveryOtherCarIsTheWrongOne) {
  for (const char* car : {"1", "2", "4", "5", "6", "7"}) {
    SCOPED_TRACE(car);
    World w;
    w.follow(wayThrough(false, SceneId::CarPuzzle));
    w.script.when(kQuestionMarker, keysOf("2\r"));
    // The leading blank must not matter: " 5" still counts as car 5, whereas a reply that is no
    // car would bring the prompt back.
    w.script.when(kCarPrompt, keysOf(std::string(" ") + car + "\r"));
    // Shift ends the last screen's wait, so playStory returns by itself here instead of being left
    // through Stop.
    w.script.when(marker(SceneId::WrongCar), {kShift});
    EXPECT_EQ(w.playStory(), Next::GameOver);
    EXPECT_TRUE(w.script.done());
    expectScene(w.sim, SceneId::WrongCar);
  }
}

}  // namespace
}  // namespace kavrek
