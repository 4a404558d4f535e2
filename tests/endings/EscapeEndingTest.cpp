// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "platform/KeyCodes.h"
#include "refuel/RefuelRig.h"

namespace kavrek::test {
namespace {

const std::string kFarewell = "Thanks for playing!!!";

// A rig as the refuelling game leaves it: cursor hidden, litres colours, and
// starting on a clock step so that delays and pauses count whole steps.
struct EndingRig : RefuelRig {
  EndingRig(int fg = 0, int bg = 15) : RefuelRig(tickStart(tickAt(kNoon))) {
    con.hideCursor();
    con.setColours(fg, bg);
  }
  bool showsCredits() const { return trimmedRow(10) != "" && trimmedRow(1) != kFarewell; }
  bool showsFarewell() const { return trimmedRow(1) == kFarewell; }
};

TEST(EscapeEnding, EndingTextWaitsForEnterThenCredits) {
  EndingRig rig;
  bool checkedText = false, checkedCredits = false;
  rig.sim.setIdleHandler([&](SimPlatform& sim) {
    if (!checkedText) {
      checkedText = true;
      EXPECT_TRUE(sim.shown().cursorVisible);
      EXPECT_EQ(sim.shown().scanFirst, 3);
      EXPECT_EQ(sim.shown().scanLast, 5);
      EXPECT_EQ(sim.shown().cursorRow, 10);
      EXPECT_EQ(sim.shown().cursorCol, 1);
      for (int row : {1, 2, 3, 5, 6, 7}) {
        EXPECT_NE(rig.trimmedRow(row), "") << row;
        EXPECT_NE(rig.cell(row, 1).ch, ' ') << row;
      }
      EXPECT_EQ(rig.trimmedRow(4), "");
      EXPECT_EQ(rig.trimmedRow(8), "");
      EXPECT_EQ(rig.trimmedRow(9), "Return...");
      EXPECT_EQ(rig.trimmedRow(10), "");
      EXPECT_NE(rig.trimmedRow(1).find("90 Euro"), std::string::npos);
      // Her words between doubled angle brackets in the German order, opening
      // with 175 and closing with 174 (code page 437).
      EXPECT_EQ(rig.trimmedRow(2).front(), '\xaf');
      EXPECT_EQ(rig.trimmedRow(3).back(), '\xae');
      EXPECT_NE(rig.trimmedRow(5).find('\xaf'), std::string::npos);
      EXPECT_EQ(rig.trimmedRow(7).back(), '\xae');
      // Cleared and written in the inherited colours: black on light grey.
      EXPECT_EQ(rig.cell(1, 1).attr, makeAttr(0, 7, false));
      EXPECT_EQ(rig.cell(24, 80).attr, makeAttr(0, 7, false));
      sim.press("x");
      sim.press(keys::kEnter, 300 * kMillis);
      return;
    }
    if (!checkedCredits && rig.showsCredits()) {
      checkedCredits = true;
      // Questions go to the project's issue tracker, the address the package names too.
      const char* contains[] = {"Kavrek-Team",
                                nullptr,
                                "https://github.com/kavrek/kavrek/issues",
                                nullptr,
                                "Buchstaben",
                                nullptr,
                                "https://ifdb.org",
                                "https://www.ifarchive.org"};
      for (int i = 0; i < 8; ++i) {
        const std::string row = rig.trimmedRow(10 + i);
        SCOPED_TRACE(10 + i);
        if (contains[i]) {
          EXPECT_NE(row.find(contains[i]), std::string::npos) << row;
          EXPECT_NE(row[0], ' ');
        } else {
          EXPECT_EQ(row, "");
        }
        EXPECT_EQ(row.find('@'), std::string::npos);
      }
      EXPECT_EQ(rig.trimmedRow(9), "Return...");  // printed below, without clearing
      EXPECT_EQ(sim.shown().cursorRow, 18);
    }
    if (rig.showsFarewell()) sim.pressShift();
  });
  EXPECT_TRUE(rig.runEnding());
  EXPECT_TRUE(checkedText);
  EXPECT_TRUE(checkedCredits);
}

TEST(EscapeEnding, LinesFitTheScreen) {
  for (std::string_view line : german().endings.escape) EXPECT_LE(line.size(), 79u) << line;
  for (std::string_view line : german().endings.credits) EXPECT_LE(line.size(), 79u) << line;
}

// Keys left from the refuelling game are dropped one per 0.1 s step.
struct DropCase {
  const char* name;
  std::vector<std::string> before;  // keys waiting before Enter
  std::vector<std::string> after;   // keys waiting behind Enter
};

class EnterWait : public ::testing::TestWithParam<DropCase> {};

TEST_P(EnterWait, DropsOtherKeysOnePerDelayStep) {
  const DropCase& c = GetParam();
  EndingRig rig;
  const Nanos start = rig.sim.now();
  for (const auto& k : c.before) rig.sim.keyAt(start, k);
  rig.sim.keyAt(start, keys::kEnter);
  for (const auto& k : c.after) rig.sim.keyAt(start, k);
  std::optional<Nanos> credits, farewell;
  std::size_t leftInBuffer = 99;
  rig.sim.setIdleHandler([&](SimPlatform& sim) {
    if (!credits && rig.showsCredits()) {
      credits = sim.now();
      leftInBuffer = rig.con.keyBuffer().size();
    }
    if (!farewell && rig.showsFarewell()) {
      farewell = sim.now();
      sim.pressShift();
    }
  });
  EXPECT_TRUE(rig.runEnding());
  ASSERT_TRUE(credits && farewell);
  const auto steps = tickAt(*credits) - tickAt(start);
  const auto k = static_cast<std::int64_t>(c.before.size());
  EXPECT_GE(steps, 2 * k);  // each 0.1 s delay takes two or three clock steps
  EXPECT_LE(steps, 3 * k);
  EXPECT_EQ(leftInBuffer, c.after.size());
  // Neither Enter nor the keys behind it shorten a pause: 5 x 55 steps.
  EXPECT_EQ(*farewell, tickStart(tickAt(*credits) + 275));
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterWait,
                         ::testing::Values(DropCase{"EnterAlone", {}, {}}, DropCase{"OneKey", {"A"}, {}},
                                           DropCase{
                                               "SixKeys", {"B", "A", "B", "a", keys::kUp, keys::kEsc}, {}},
                                           DropCase{"KeysBehindEnter", {"A"}, {"B", "A"}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EnterWait, OnlyEnterGoesOn) {
  EndingRig rig;
  rig.sim.keyAt(rig.sim.now(), "A");
  rig.sim.press(keys::kEsc, 1 * kSecond);
  rig.sim.press("\n", 1 * kSecond);
  rig.sim.setTimeLimit(rig.sim.now() + 60 * kSecond);
  rig.sim.expectFailure(SimFailure::kStalled);  // still waiting for a key
  EXPECT_THROW(rig.runEnding(), ProgramEnd);
  EXPECT_EQ(rig.sim.failure(), SimFailure::kStalled);
  EXPECT_EQ(rig.trimmedRow(9), "Return...");
  EXPECT_EQ(rig.trimmedRow(10), "");
  EXPECT_TRUE(rig.con.keyBuffer().empty());
}

// What the front ends are told of the keys the game takes follows the game,
// not the moment a key came: a key that came early in a clock step, in its
// middle or at its last moment is taken at the same step, and told so at the
// same step (a transcript played again from a recording, which keeps only
// the steps, says the same).
TEST(EnterWait, KeysTakenAreToldByTheStepTheGameTookThem) {
  using Seen = std::vector<std::tuple<std::int64_t, Awaiting, long>>;
  const Nanos stepLength = tickStart(1) - tickStart(0);
  std::optional<Seen> first;
  for (Nanos within : {Nanos{1}, stepLength / 2, stepLength - 1}) {
    SCOPED_TRACE(within);
    EndingRig rig;
    rig.sim.keepToldLog();
    const std::int64_t step = tickAt(rig.sim.now());
    rig.sim.keyAt(tickStart(step + 10) + within, "x");
    rig.sim.keyAt(tickStart(step + 40) + within, keys::kEnter);
    rig.sim.setIdleHandler([&](SimPlatform& sim) {
      if (rig.showsFarewell()) sim.pressShift();
    });
    EXPECT_TRUE(rig.runEnding());
    Seen seen;
    for (const SimPlatform::Told& t : rig.sim.toldLog()) {
      const auto entry = std::make_tuple(tickAt(t.at) - step, t.activity.awaiting, t.keysTaken);
      if (seen.empty() || std::get<1>(seen.back()) != std::get<1>(entry) ||
          std::get<2>(seen.back()) != std::get<2>(entry))
        seen.push_back(entry);
    }
    // Enter awaited with nothing taken, then with the stray key taken, then
    // the credits' pauses once Enter is taken.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::get<1>(seen[0]), Awaiting::kEnter);
    EXPECT_EQ(std::get<2>(seen[0]), 0);
    EXPECT_EQ(std::get<1>(seen[1]), Awaiting::kEnter);
    EXPECT_EQ(std::get<2>(seen[1]), 1);
    EXPECT_GE(std::get<0>(seen[1]), 10);
    EXPECT_EQ(std::get<2>(seen[2]), 2);
    if (first) {
      EXPECT_EQ(seen, *first);
    } else {
      first = seen;
    }
  }
}

// Each key ends one of the five 3-second pauses; a key pressed at the same
// moment as another shortens only one.
struct PauseCase {
  const char* name;
  std::vector<Nanos> keys;  // after the credits appear
  int fullPausesAfter;      // pauses left after the last key
};

class CreditPauses : public ::testing::TestWithParam<PauseCase> {};

TEST_P(CreditPauses, FivePausesOfThreeSeconds) {
  const PauseCase& c = GetParam();
  EndingRig rig;
  rig.sim.keyAt(rig.sim.now(), keys::kEnter);
  std::optional<Nanos> credits, farewell;
  rig.sim.setIdleHandler([&](SimPlatform& sim) {
    if (!credits && rig.showsCredits()) {
      credits = sim.now();
      for (Nanos k : c.keys) sim.keyAt(sim.now() + k, "z");
    }
    if (!farewell && rig.showsFarewell()) {
      farewell = sim.now();
      sim.pressShift();
    }
  });
  EXPECT_TRUE(rig.runEnding());
  ASSERT_TRUE(credits && farewell);
  const Nanos lastKey = c.keys.empty() ? *credits : *credits + c.keys.back();
  const Nanos expected =
      c.fullPausesAfter == 0 ? lastKey : tickStart(tickAt(lastKey) + 55 * c.fullPausesAfter);
  EXPECT_EQ(*farewell, expected) << (*farewell - *credits) / kMillis << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreditPauses,
    ::testing::Values(
        PauseCase{"NoKey", {}, 5},  // 275 steps, about 15.1 s
        PauseCase{"OneKey", {1 * kSecond}, 4}, PauseCase{"TwoKeysAtOnce", {1 * kSecond, 1 * kSecond}, 4},
        PauseCase{"ThreeKeys", {500 * kMillis, 1 * kSecond, 1500 * kMillis}, 2},
        PauseCase{"FiveKeys", {500 * kMillis, 1 * kSecond, 1500 * kMillis, 2 * kSecond, 2500 * kMillis}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CreditPauses, WithoutKeysTheCreditsStayFifteenSeconds) {
  EndingRig rig;
  rig.sim.keyAt(rig.sim.now(), keys::kEnter);
  std::optional<Nanos> farewell;
  rig.sim.setIdleHandler([&](SimPlatform& sim) {
    if (!farewell && rig.showsFarewell()) {
      farewell = sim.now();
      sim.pressShift();
    }
  });
  EXPECT_TRUE(rig.runEnding());
  ASSERT_TRUE(farewell);
  EXPECT_NEAR(static_cast<double>(*farewell - tickStart(tickAt(kNoon))) / 1e9, 15.1, 0.05);
}

// The farewell line blinks light red on whatever background was inherited.
struct FarewellCase {
  const char* name;
  int fg, bg;  // left by the refuelling game
  int shownBg;
};

class Farewell : public ::testing::TestWithParam<FarewellCase> {};

TEST_P(Farewell, BlinksLightRedOnTheInheritedBackground) {
  const FarewellCase& c = GetParam();
  EndingRig rig(c.fg, c.bg);
  rig.sim.keyAt(rig.sim.now(), keys::kEnter);
  rig.sim.setIdleHandler([&](SimPlatform& sim) {
    if (rig.showsFarewell()) return;  // the last wait has no time limit
    if (rig.showsCredits() && !sim.keysPending()) sim.press("z", 10 * kMillis);
  });
  rig.sim.expectFailure(SimFailure::kStalled);
  EXPECT_THROW(rig.runEnding(), ProgramEnd);
  EXPECT_EQ(rig.sim.failure(), SimFailure::kStalled);
  ASSERT_TRUE(rig.showsFarewell());
  for (int col = 1; col <= 21; ++col) EXPECT_EQ(rig.cell(1, col).attr, makeAttr(12, c.shownBg, true)) << col;
  EXPECT_EQ(rig.cell(1, 22).attr, makeAttr(c.fg & 15, c.shownBg, false));  // cleared before the colour change
  EXPECT_EQ(rig.cell(24, 80).attr, makeAttr(c.fg & 15, c.shownBg, false));
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(rig.trimmedRow(row), "") << row;
  const Screen& s = rig.sim.shown();
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.scanFirst, 3);
  EXPECT_EQ(s.scanLast, 5);
  EXPECT_EQ(s.cursorRow, 2);
  EXPECT_EQ(s.cursorCol, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Farewell,
                         ::testing::Values(FarewellCase{"LitresColours", 0, 15, 7},
                                           FarewellCase{"AfterTick", 15, 0, 0},
                                           FarewellCase{"AfterUrging", 10, 0, 0},
                                           FarewellCase{"AfterErasure", 0, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Farewell, AKeyPressEndsTheProgram) {
  EndingRig rig;
  rig.sim.keyAt(rig.sim.now(), keys::kEnter);
  std::optional<Nanos> farewell;
  rig.sim.setIdleHandler([&](SimPlatform& sim) {
    if (!farewell && rig.showsFarewell()) {
      farewell = sim.now();
      sim.press(keys::kEnter, 2 * kSecond);
    }
  });
  EXPECT_TRUE(rig.runEnding());
  ASSERT_TRUE(farewell);
  EXPECT_EQ(rig.sim.now(), *farewell + 2 * kSecond);
  EXPECT_TRUE(rig.showsFarewell());  // the screen is left as it is
}

}  // namespace
}  // namespace kavrek::test
