// SPDX-License-Identifier: GPL-2.0-or-later
// The title menu: the banner, the flashing title word, the highlight and the
// dispatch; the Info screen and the keys its wait leaves for the menu.
#include <gtest/gtest.h>

#include <set>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimPlatform.h"
#include "shell/InfoScreen.h"
#include "shell/TitleMenu.h"
#include "support/SimGame.h"
#include "top/RunGame.h"

namespace kavrek {
namespace {

// The watch keeps the screen as it stood at the end of each menu pass (a
// pass polls once, then waits).
class TitleMenuTest : public ::testing::Test, protected test::SimGame {
 protected:
  TitleMenuTest() { watch.keepPasses = true; }

  // Runs the menu; the keys are pressed one per pass from the `firstPass`th on.
  Next runWith(std::vector<std::string> keysPerPass, int firstPass = 3) {
    int pass = 0;
    std::size_t next = 0;
    sim.setIdleHandler([&](SimPlatform& s) {
      ++pass;
      if (pass >= firstPass && next < keysPerPass.size()) s.press(keysPerPass[next++], 30 * kMillis);
    });
    return runTitleMenu(game);
  }
  static int titleColour(const Screen& s) { return s.at(2, 30).fg(); }
  static int itemColour(const Screen& s, int row) { return s.at(row, 10).fg(); }
};

TEST_F(TitleMenuTest, BannerIsEightLinesOf44AllowedCharactersWithRoomForTheTitle) {
  const std::string allowed = " _/\\|(),`";
  for (const char* line : kBanner) {
    const std::string s = line;
    EXPECT_EQ(s.size(), 44u) << s;
    EXPECT_EQ(s.find_first_not_of(allowed), std::string::npos) << s;
  }
  EXPECT_EQ(std::string(kBanner[1]).substr(29, 6), "      ");
}

TEST_F(TitleMenuTest, EntryDrawsBannerTitleHeadingAndItems) {
  runWith({keys::kEnter}, 1);
  const Screen& s = watch.passes.front();
  EXPECT_EQ(s.rowText(1).substr(0, 44), kBanner[0]);
  EXPECT_EQ(s.rowText(2).substr(29, 6), "Kavrek");
  EXPECT_EQ(s.rowText(7).substr(9, 10), "-- Menü --"_cp);
  EXPECT_EQ(s.at(7, 10).fg(), 15);
  EXPECT_EQ(s.rowText(12).substr(9, 17), "-- Start --      ");
  EXPECT_EQ(itemColour(s, 12), 15);
  EXPECT_EQ(s.rowText(14).substr(9, 17), "Info             ");
  EXPECT_EQ(itemColour(s, 14), 14);
  EXPECT_EQ(s.rowText(16).substr(9, 19), "Beenden            ");
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_EQ(s.at(1, 2).bg(), 0);
}

TEST_F(TitleMenuTest, TitleFlashesRedOnceAndLightBlueTwice) {
  // Enter on the 7th pass.
  int pass = 0;
  sim.setIdleHandler([&](SimPlatform& s) {
    if (++pass == 14) s.press(keys::kEnter, 30 * kMillis);
  });
  runTitleMenu(game);
  std::vector<int> colours;
  for (const auto& s : watch.passes) colours.push_back(titleColour(s));
  ASSERT_GE(colours.size(), 7u);
  const std::vector<int> expected = {4, 9, 9, 4, 9, 9, 4};
  EXPECT_EQ(std::vector<int>(colours.begin(), colours.begin() + 7), expected);
}

TEST_F(TitleMenuTest, FlashingGoesOnFromEachStartingPhase) {
  // The game-over screen leaves its tune number 1-3 in flashPhase.
  struct Case {
    int phase;
    std::vector<int> firstPasses;  // title colour after each pass
  } cases[] = {
      {0, {4, 9, 9, 4}},
      {1, {9, 9, 4, 9}},  // after tune 1: light blue, then red on the third
      {2, {9, 4, 9, 9}},  // after tune 2: nothing drawn, red on the second
      {3, {9, 4, 9, 9}},  // after tune 3: the same
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    watch.passes.clear();
    game.flashPhase = c.phase;
    int pass = 0;
    sim.setIdleHandler([&](SimPlatform& s) {
      if (++pass == 10) s.press(keys::kEnter, 30 * kMillis);
    });
    runTitleMenu(game);
    ASSERT_GE(watch.passes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(titleColour(watch.passes[i]), c.firstPasses[i]) << i;
  }
}

TEST_F(TitleMenuTest, PassesComeEveryTenthOfASecondOnTheTickingClock) {
  int pass = 0;
  sim.setIdleHandler([&](SimPlatform& s) {
    if (++pass == 40) s.press(keys::kEnter, 30 * kMillis);
  });
  runTitleMenu(game);
  ASSERT_GE(watch.pollTimes.size(), 10u);
  std::set<std::int64_t> steps;
  for (std::size_t i = 1; i < watch.pollTimes.size(); ++i) {
    steps.insert(tickAt(watch.pollTimes[i]) - tickAt(watch.pollTimes[i - 1]));
  }
  // The 0.1 s delay ends at the second or third step of the clock.
  for (auto n : steps) EXPECT_TRUE(n == 2 || n == 3) << n;
  const double perPass = static_cast<double>(watch.pollTimes.back() - watch.pollTimes.front()) /
                         static_cast<double>(watch.pollTimes.size() - 1) / kSecond;
  EXPECT_GT(perPass, 0.10);
  EXPECT_LT(perPass, 0.17);
}

TEST_F(TitleMenuTest, ArrowsMoveTheHighlightWithoutWrapping) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    Next result;
  } cases[] = {
      {"Enter alone chooses Start", {keys::kEnter}, Next::Story},
      {"Up on Start stays on Start", {keys::kUp, keys::kEnter}, Next::Story},
      {"Down chooses Info", {keys::kDown, keys::kEnter}, Next::InfoScreen},
      {"Down Down Down Up: Info",
       {keys::kDown, keys::kDown, keys::kDown, keys::kUp, keys::kEnter},
       Next::InfoScreen},
      {"letters H and P do nothing", {"P", "H", "p", keys::kEnter}, Next::Story},
      {"other extended keys do nothing", {keys::kRight, keys::kPageDown, keys::kEnter}, Next::Story},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runWith(c.keys), c.result);
  }
}

TEST_F(TitleMenuTest, HighlightShowsTheChosenItemBeforeEnterActs) {
  runWith({keys::kDown, keys::kEnter});
  // The last pass drew the items, then acted on Enter and cleared.
  ASSERT_GE(watch.passes.size(), 2u);
  const Screen& last = watch.passes[watch.passes.size() - 2];
  EXPECT_EQ(itemColour(last, 14), 15);
  EXPECT_EQ(last.rowText(14).substr(9, 14), "-- Info --    ");
  EXPECT_EQ(last.rowText(12).substr(9, 17), "Start            ");
  EXPECT_EQ(itemColour(last, 12), 14);
}

TEST_F(TitleMenuTest, QueuedKeysAreHandledOnePerPass) {
  // Down, Down, Up typed in one burst during the first pass.
  int pass = 0;
  sim.setIdleHandler([&](SimPlatform& s) {
    if (++pass == 1) {
      s.press(keys::kDown, 1 * kMillis);
      s.press(keys::kDown, 1 * kMillis);
      s.press(keys::kUp, 1 * kMillis);
      s.press(keys::kEnter, 1 * kMillis);
    }
  });
  EXPECT_EQ(runTitleMenu(game), Next::InfoScreen);
  std::vector<int> marked;
  for (const auto& s : watch.passes) {
    for (int item = 0; item < 3; ++item) {
      if (itemColour(s, 12 + 2 * item) == 15) marked.push_back(item + 1);
    }
  }
  // Pass 1 saw no key yet; then one key per pass: Down, Down, Up; the pass
  // that reads Enter clears the screen and shows nothing more.
  EXPECT_EQ(marked, (std::vector<int>{1, 2, 3, 2}));
}

TEST_F(TitleMenuTest, BeendenClearsTheScreenAndEndsTheProgram) {
  EXPECT_EQ(runWith({keys::kDown, keys::kDown, keys::kEnter}), Next::Quit);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(con.screen().rowText(r), std::string(80, ' ')) << r;
}

TEST_F(TitleMenuTest, WholeGameEndsWithStatusZeroOnBeenden) {
  int pass = 0;
  sim.setIdleHandler([&](SimPlatform& s) {
    if (++pass == 2) {
      s.press(keys::kDown);
      s.press(keys::kDown);
      s.press(keys::kEnter);
    }
  });
  EXPECT_EQ(runGame(game), 0);
  // The cleared screen is what the display is left showing.
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(sim.shown().rowText(r), std::string(80, ' ')) << r;
}

class InfoScreenTest : public TitleMenuTest {};

TEST_F(InfoScreenTest, RowsColoursAndLineLengths) {
  con.clearScreen();
  con.hideCursor();
  sim.press("x", 500 * kMillis);
  EXPECT_EQ(showInfoScreen(game), Next::TitleMenu);
  const Screen& s = con.screen();
  EXPECT_EQ(s.rowText(1).substr(0, 5), "INFO ");
  EXPECT_EQ(s.at(1, 1).fg(), 14);
  EXPECT_EQ(s.rowText(2), std::string(80, ' '));
  for (int r : {7, 11, 13}) EXPECT_EQ(s.rowText(r), std::string(80, ' ')) << r;
  for (int r : {3, 4, 5, 6, 8, 9, 10, 12, 14}) {
    EXPECT_NE(s.rowText(r), std::string(80, ' ')) << r;
    EXPECT_EQ(s.at(r, 1).fg(), 2) << r;
  }
  for (std::string_view line : german().info.body) EXPECT_LE(line.size(), 79u) << cp437::toUtf8(line);
  // The sentence over rows 4-6 ends in a line of two words.
  std::string row6 = s.rowText(6);
  row6.erase(row6.find_last_not_of(' ') + 1);
  EXPECT_EQ(std::count(row6.begin(), row6.end(), ' '), 1) << row6;
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_EQ(con.pollKey(), "x");  // the key that ended the wait stays
}

TEST_F(InfoScreenTest, KeyPressedBeforeTheWaitDoesNotEndIt) {
  sim.keyAt(sim.now(), "a");
  sim.keyAt(sim.now() + 5 * kSecond, "b");
  const Nanos start = sim.now();
  showInfoScreen(game);
  EXPECT_EQ(sim.now() - start, 5 * kSecond);
}

TEST_F(InfoScreenTest, KeyEndingTheWaitReachesTheMenu) {
  struct Case {
    std::string key;
    Next result;
    int markedRow;  // the item highlighted on the menu's first pass
  } cases[] = {
      {keys::kEnter, Next::Story, 12},
      {keys::kDown, Next::InfoScreen, 14},
  };
  for (const auto& c : cases) {
    watch.passes.clear();
    game.console.clearScreen();
    int waits = 0;
    bool sentEnter = false;
    sim.setIdleHandler([&](SimPlatform& s) {
      if (++waits == 1)
        s.press(c.key, 200 * kMillis);  // ends the Info screen's wait
      else if (!sentEnter && c.key != keys::kEnter && waits > 3) {
        s.press(keys::kEnter, 30 * kMillis);
        sentEnter = true;
      }
    });
    EXPECT_EQ(showInfoScreen(game), Next::TitleMenu);
    watch.passes.clear();
    EXPECT_EQ(runTitleMenu(game), c.result);
    if (c.key == keys::kEnter) {
      EXPECT_EQ(watch.passes.size(), 1u);  // read on the first pass: straight to Start
    } else {
      ASSERT_FALSE(watch.passes.empty());
      EXPECT_EQ(itemColour(watch.passes.front(), c.markedRow), 15);
    }
  }
}

}  // namespace
}  // namespace kavrek
