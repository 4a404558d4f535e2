// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RefuelRig.h"
#include "platform/KeyCodes.h"

namespace kavrek::test {
namespace {

// Sets an idle handler that runs `fn` at every wait of the game for which no
// key is scheduled.
void onIdle(RefuelRig& rig, std::function<void(SimPlatform&)> fn) {
  rig.sim.setIdleHandler(std::move(fn));
}

TEST(RefuelInstructions, FiveLinesThenThreePauses) {
  RefuelRig rig;
  rig.con.showCursor(3, 5);
  rig.con.setColours(7, 0);
  rig.con.clearScreen();
  // Only two key presses: the third pause is still waiting.
  rig.sim.pressShift();
  rig.sim.pressShift();
  rig.sim.expectFailure(SimFailure::kStalled);
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::DisplayGone);
  EXPECT_EQ(rig.sim.failure(), SimFailure::kStalled);

  const int lengths[] = {76, 73, 64, 0, 71};
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(rig.trimmedRow(row).size(), static_cast<std::size_t>(lengths[row - 1])) << row;
    if (lengths[row - 1] > 0) {
      EXPECT_EQ(rig.cell(row, 1).attr, makeAttr(7, 0, false)) << row;
    }
  }
  const std::string line2 = rig.trimmedRow(2);
  EXPECT_EQ(line2.back(), '-');
  EXPECT_NE(line2[line2.size() - 2], ' ');  // the hyphen splits a word
  EXPECT_NE(rig.trimmedRow(3)[0], ' ');     // which goes on at the start of line 3
  EXPECT_EQ(rig.trimmedRow(3).substr(61), ";-)");
  EXPECT_NE(rig.trimmedRow(1).find(" A und B "), std::string::npos);
  EXPECT_NE(rig.trimmedRow(2).find("50 Liter"), std::string::npos);
  EXPECT_NE(rig.trimmedRow(3).find("30 Liter"), std::string::npos);
  EXPECT_NE(rig.trimmedRow(5).find("Polizei"), std::string::npos);
  EXPECT_EQ(rig.trimmedRow(6), "");
  EXPECT_TRUE(rig.sim.shown().cursorVisible);  // still as the story left it
}

TEST(RefuelSetUp, StationLitresAndFirstTick) {
  RefuelRig rig;
  rig.passInstructions();
  bool seen = false;
  onIdle(rig, [&](SimPlatform& sim) {
    if (seen) return;
    seen = true;
    const Screen& s = sim.shown();
    EXPECT_FALSE(s.cursorVisible);
    EXPECT_EQ(s.scanFirst, 0);
    EXPECT_EQ(s.scanLast, 0);
    // The first pass has run a countdown tick: 65.0 is never shown.
    EXPECT_EQ(rig.timeShown(), "Zeit:  64.9");
    EXPECT_EQ(rig.cell(5, 70).attr, makeAttr(15, 0, false));
    EXPECT_EQ(rig.cell(5, 69).ch, ' ');
    EXPECT_EQ(rig.text(13, 42, 6), std::string(1, '\xdb') + " 0.0" + '\xdb');
    EXPECT_EQ(rig.cell(13, 43).attr, makeAttr(0, 7, false));
    EXPECT_EQ(rig.cell(13, 46).attr, makeAttr(0, 7, false));
    EXPECT_EQ(rig.cell(22, 1).fg(), 6);
    EXPECT_EQ(rig.cell(1, 1).ch, ' ');  // the instructions are gone
    sim.press(keys::kEsc);
  });
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Ended);
  EXPECT_TRUE(seen);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
  const char* shown;
  int expectedKey;
  int accepted;
};

class RefuelKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RefuelKeys, OnlyTheLetterWhoseTurnItIsCounts) {
  const KeyCase& c = GetParam();
  RefuelRig rig;
  rig.passInstructions();
  for (const auto& k : c.keys) rig.sim.press(k, 30 * kMillis);
  rig.sim.press(keys::kEsc, 30 * kMillis);
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Ended);
  float litres = 0.0f;
  for (int i = 0; i < c.accepted; ++i) litres = litres + 0.05f;
  EXPECT_EQ(rig.game.refuel.litres, litres);
  EXPECT_EQ(rig.game.refuel.expectedKey, c.expectedKey);
  EXPECT_EQ(rig.litresShown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefuelKeys,
    ::testing::Values(KeyCase{"AAB", {"A", "A", "B"}, " 0.1", 1, 2}, KeyCase{"BFirst", {"B"}, " 0.0", 1, 0},
                      KeyCase{"BThenA", {"B", "b", "A"}, " 0.1", 2, 1},
                      KeyCase{"MixedCase", {"A", "b", "a", "B", "a"}, " 0.3", 2, 5},
                      KeyCase{"HoldingOneLetter", {"a", "a", "a", "a"}, " 0.1", 2, 1},
                      KeyCase{"OtherKeys", {"x", "A", " ", "\r", "1", "B", "c"}, " 0.1", 1, 2},
                      // 0 and "K" is Left; "H" and "P" alone would be letters.
                      KeyCase{"ExtendedKeys",
                              {keys::kLeft, keys::kUp, "A", keys::function(2), keys::kDown, "B",
                               keys::extended('A'), keys::extended('a')},
                              " 0.1",
                              1,
                              2},
                      KeyCase{"Nothing", {}, " 0.0", 1, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RefuelKeys, LastPressesOfTheGame) {
  RefuelRig rig;
  const Nanos loopStart = rig.passInstructions();
  // 998 presses at once: counted one per pass, none lost.
  for (char k : alternating(998)) rig.sim.keyAt(loopStart + 100 * kMillis, std::string(1, k));
  int idle = 0;
  onIdle(rig, [&](SimPlatform& sim) {
    ++idle;
    if (idle == 5) {
      EXPECT_EQ(rig.litresShown(), "49.9");
      EXPECT_EQ(rig.game.refuel.expectedKey, 1);
      EXPECT_LE(rig.game.refuel.litres, 49.9f);
      sim.press("B");  // not its turn: changes nothing
      sim.press("a");
    }
  });
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Escape);
  EXPECT_GT(rig.game.refuel.litres, 49.9f);
  EXPECT_EQ(rig.game.refuel.expectedKey, 2);
  EXPECT_TRUE(rig.con.keyBuffer().empty());
  EXPECT_EQ(rig.litresShown(), "49.9");
}

TEST(RefuelKeys, KeysFromEarlierWaitsAreReadFirst) {
  // Two keys from the arrival screen's waits, three from the instructions.
  RefuelRig rig;
  rig.sim.keyAt(rig.sim.now(), "A");
  rig.sim.keyAt(rig.sim.now(), "x");
  rig.passInstructions("b", "q", "a");
  rig.sim.press(keys::kEsc, 500 * kMillis);
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Ended);
  EXPECT_EQ(rig.game.refuel.litres, 0.05f + 0.05f + 0.05f);
  EXPECT_EQ(rig.game.refuel.expectedKey, 2);
}

TEST(RefuelKeys, EscAmongEarlierKeysEndsAtTheFirstPoll) {
  RefuelRig rig;
  rig.passInstructions(keys::kEsc, "A", "B");
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Ended);
  EXPECT_EQ(rig.game.refuel.litres, 0.0f);
  // Nothing of the loop was drawn: set-up's plain 0, no time display.
  EXPECT_EQ(rig.text(13, 43, 3), " 0 ");
  EXPECT_EQ(rig.text(5, 70, 11), std::string(11, ' '));
  EXPECT_EQ(rig.con.keyBuffer().size(), 2u);
}

TEST(RefuelKeys, EscWhileAMessageIsShownLeavesTheScreenAsItIs) {
  RefuelRig rig;
  rig.passInstructions();
  Screen atEsc;
  bool pressed = false;
  onIdle(rig, [&](SimPlatform& sim) {
    if (!pressed && rig.game.refuel.tickCount == 120) {
      pressed = true;
      atEsc = rig.con.screen();
      sim.press(keys::kEsc, 10 * kMillis);
    }
  });
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Ended);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(rig.con.screen(), atEsc);
  EXPECT_EQ(rig.timeShown(), "Zeit:  53.0");
}

// The colours the escape ending inherits depend on what the pass before the
// winning press did last. While the player is slow, that is always a pass
// that ran no tick (the game sleeps only after one); a press that comes in
// while a tick's pass runs is polled by the very next pass.
struct HandOverCase {
  const char* name;
  int tick;         // press the last key while this tick count is shown
  bool duringTick;  // ... as the pass of that tick runs (else while asleep)
  int fg, bg;
  int cursorRow, cursorCol;  // 0: depends on the urging draw
};

class RefuelHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(RefuelHandOver, EndingInheritsTheColoursLastSet) {
  const HandOverCase& c = GetParam();
  RefuelRig rig;
  const Nanos loopStart = rig.passInstructions();
  for (char k : alternating(998)) rig.sim.keyAt(loopStart + 100 * kMillis, std::string(1, k));
  bool pressed = false;
  auto due = [&] {
    return !pressed && rig.game.refuel.litres > 49.8f && rig.game.refuel.tickCount == c.tick;
  };
  int lastPolled = -1;
  if (c.duringTick) {
    rig.watch.onPoll = [&](SimPlatform& sim) {
      // The first poll after the count changed: the tick's pass has just run.
      if (rig.game.refuel.tickCount != lastPolled && due()) {
        pressed = true;
        sim.keyAt(sim.now(), "A");
      }
      lastPolled = rig.game.refuel.tickCount;
    };
  } else {
    onIdle(rig, [&](SimPlatform& sim) {
      if (!due()) return;
      pressed = true;
      sim.press("A", 1 * kMillis);
    });
  }
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Escape);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(rig.con.foreground(), c.fg);
  EXPECT_EQ(rig.con.background(), c.bg);
  if (c.cursorRow > 0) {  // not redrawn: the cursor is where the last pass left it
    EXPECT_EQ(rig.con.screen().cursorRow, c.cursorRow);
    EXPECT_EQ(rig.con.cursorColumn(), c.cursorCol);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefuelHandOver,
                         ::testing::Values(HandOverCase{"LitresDisplay", 3, false, 0, 7, 14, 1},
                                           HandOverCase{"AfterTick", 3, true, 15, 0, 5, 81},
                                           HandOverCase{"AfterUrgingDraw", 100, true, 10, 0, 0, 0},
                                           HandOverCase{"AfterErasure", 150, true, 0, 0, 18, 1},
                                           HandOverCase{"AsleepAfterUrging", 100, false, 0, 7, 14, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kavrek::test
