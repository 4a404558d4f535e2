// SPDX-License-Identifier: GPL-2.0-or-later
// The game-over screen: the text, the clock-seeded pick of the tune, the
// tune itself, and the title menu's flashing that the tune number sets off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "endings/GameOverScreen.h"
#include "game/Game.h"
#include "platform/Cp437.h"
#include "platform/sim/SimPlatform.h"
#include "shell/TitleMenu.h"
#include "support/SimGame.h"

namespace kavrek {
namespace {

// The game from the given time of day, as the story leaves the console for
// every losing scene. Once watched, every key poll notes the colour of the
// title word's first letter (row 2, column 30): one sample per pass of the
// title menu.
struct GameRun : test::SimGame {
  explicit GameRun(Nanos start) : SimGame(start) {
    con.showCursor(3, 5);
    con.setColours(7);
  }
  void watchTitle() {
    watch.onPoll = [this](SimPlatform&) { titleColours.push_back(con.screen().at(2, 30).fg()); };
  }
  std::vector<int> titleColours;
};

// A time of day at which a fresh run's game over picks the given tune.
Nanos startForTune(int tune) {
  for (Nanos t = 12 * 3600 * kSecond;; t += kSecond / 10) {
    SimPlatform sim(t);
    Console con(sim);
    GameClock clock(con);
    if (pickGameOverTune(clock) == tune) return t;
  }
}

TEST(GameOverScreen, AtNoonFromTheStartingStateThePickIsTheSecondTune) {
  // Noon falls inside the tick that reads 43199.98 (the next reads 43200.03).
  GameRun r(12 * 3600 * kSecond);
  ASSERT_EQ(r.clock.clock(), 43199.98f);
  r.sim.pressShift(10 * kSecond);
  EXPECT_EQ(showGameOverScreen(r.game), Next::TitleMenu);
  // Re-seeded with 43199.98: state 5708288; the draw gives 10899651, about 0.6497.
  EXPECT_EQ(r.clock.randomState(), 10899651u);
  EXPECT_EQ(r.game.flashPhase, 2);
  ASSERT_FALSE(r.sim.toneLog().empty());
  EXPECT_EQ(r.sim.toneLog().front().frequency, 294);  // D in octave 2

  const Screen& s = r.sim.shown();
  EXPECT_EQ(r.sim.shownRow(1), "Game Over!" + std::string(70, ' '));
  EXPECT_EQ(r.sim.shownRow(2), std::string(80, ' '));
  EXPECT_EQ(r.sim.shownRow(3), std::string(80, ' '));
  EXPECT_EQ(r.sim.shownRow(4), "Sie haben es nicht geschafft." + std::string(51, ' '));
  EXPECT_EQ(s.at(1, 1).fg(), 7);
  EXPECT_EQ(s.cursorRow, 5);
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.scanFirst, 3);
  EXPECT_EQ(s.scanLast, 5);
}

struct TuneCase {
  int tune;
  int firstFrequency;
  bool foreground;
  std::vector<int> firstPasses;  // title word colour on the menu's first passes
};

class GameOverTune : public ::testing::TestWithParam<TuneCase> {};

TEST_P(GameOverTune, PlaysItsTuneAndTheMenuFlashesFromItsNumber) {
  const TuneCase& c = GetParam();
  GameRun r(startForTune(c.tune));
  r.sim.pressShift(10 * kSecond);
  EXPECT_EQ(showGameOverScreen(r.game), Next::TitleMenu);
  EXPECT_EQ(r.game.flashPhase, c.tune);
  ASSERT_FALSE(r.sim.toneLog().empty());
  EXPECT_EQ(r.sim.toneLog().front().frequency, c.firstFrequency);
  EXPECT_EQ(r.speaker.foreground(), c.foreground);

  r.watchTitle();
  r.sim.press("\r", 1500 * kMillis);
  EXPECT_EQ(runTitleMenu(r.game), Next::Story);
  ASSERT_GE(r.titleColours.size(), c.firstPasses.size());
  const std::vector<int> first(r.titleColours.begin(),
                               r.titleColours.begin() + static_cast<long>(c.firstPasses.size()));
  EXPECT_EQ(first, c.firstPasses);
}

// Light blue 9, red 4. Tune 1: light blue on the first pass, red on the
// third; tunes 2 and 3: the first pass draws nothing, the second red.
INSTANTIATE_TEST_SUITE_P(Tunes, GameOverTune,
                         ::testing::Values(TuneCase{1, 73, true, {9, 9, 4, 9, 9, 4}},
                                           TuneCase{2, 294, false, {9, 4, 9, 9, 4, 9}},
                                           TuneCase{3, 2093, true, {9, 4, 9, 9, 4, 9}}),
                         [](const ::testing::TestParamInfo<TuneCase>& p) {
                           return "Tune" + std::to_string(p.param.tune);
                         });

TEST(GameOverScreen, KeysDuringTheFirstTuneWaitUntilItsClosingNote) {
  const Nanos start = startForTune(1);
  GameRun r(start);
  // Enter early in the tune, then Shift during the closing whole note,
  // which begins about 2.63 s in and lasts about 1.8 s.
  r.sim.keyAt(start + 500 * kMillis, "\r");
  r.sim.keyAt(start + 3000 * kMillis, "");
  showGameOverScreen(r.game);
  EXPECT_EQ(r.sim.now(), start + 3000 * kMillis);
  // The closing note sounds on into the menu; Enter is still waiting.
  EXPECT_EQ(r.speaker.frequency(), 147);
  EXPECT_EQ(r.con.keyBuffer(), std::deque<std::string>{"\r"});
}

TEST(GameOverScreen, TheSecondTuneLeavesBackgroundModeForTheThird) {
  GameRun r(startForTune(2));
  r.sim.pressShift(10 * kSecond);
  showGameOverScreen(r.game);
  // Find, from the state the second tune's draw left, a later moment that
  // picks the third tune.
  Nanos t3 = r.sim.now() + kSecond;
  for (;; t3 += kSecond / 10) {
    GameClock probe(r.con);
    probe.setRandomState(r.clock.randomState());
    probe.reseed(GameClock::readingForTicks(tickAt(t3)));
    if (static_cast<int>(GameClock::floor(3.0f * probe.random())) + 1 == 3) break;
  }
  r.sim.keyAt(t3, "");
  r.clock.pause(0);
  ASSERT_FALSE(r.speaker.busy());
  const std::size_t before = r.sim.toneLog().size();
  r.sim.pressShift(10 * kSecond);
  showGameOverScreen(r.game);
  EXPECT_EQ(r.game.flashPhase, 3);
  EXPECT_FALSE(r.speaker.foreground());
  // Background: the screen's pause began at once, before anything sounded.
  Nanos pauseBegan = 0;
  for (Nanos t : r.watch.pollTimes) {
    if (t >= t3) {
      pauseBegan = t;
      break;
    }
  }
  EXPECT_EQ(pauseBegan, t3);
  ASSERT_GT(r.sim.toneLog().size(), before);
  EXPECT_EQ(r.sim.toneLog()[before].frequency, 2093);
  EXPECT_GT(r.sim.toneLog()[before].at, t3);
}

}  // namespace
}  // namespace kavrek
