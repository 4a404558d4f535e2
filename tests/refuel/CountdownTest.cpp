// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <vector>

#include "RefuelRig.h"
#include "platform/KeyCodes.h"
#include "refuel/Countdown.h"

namespace kavrek::test {
namespace {

// What the screen showed right after each countdown tick (at the poll of the
// pass that follows it), for a game in which no key is pressed.
struct TickSeen {
  Nanos at;
  std::string time;   // row 5, columns 70-80
  std::string field;  // the urging field, row 17, columns 68-78
  int fg, bg;         // the colours the tick left
  int tickCount;
  long sleeps;        // waits of the game so far that could block
  float secondsTold;  // the real seconds left, as the time field tells them
};

float secondsTold(const Console& con) {
  for (const Field& f : con.activity().fields) {
    if (f.name == "Zeit") return f.seconds;
  }
  return -2;
}

struct Timeline {
  Nanos loopStart = 0;
  Nanos end = 0;
  std::vector<TickSeen> ticks;
  bool ended = false;
  std::string row1, row2;
  Cell row1Cell{}, row2Cell{};
  float timeLeft = 0;
};

Timeline runUntilTimeOut(Nanos start) {
  RefuelRig rig(start);
  rig.sim.setTimeLimit(start + 600 * kSecond);
  Timeline tl;
  tl.loopStart = rig.passInstructions();
  rig.watch.onPoll = [&](SimPlatform& sim) {
    const std::string time = rig.timeShown();
    if (!tl.ticks.empty() && tl.ticks.back().time == time) return;
    if (time.substr(0, 5) != "Zeit:") return;
    tl.ticks.push_back({sim.now(), time, rig.text(17, 68, 11), rig.con.foreground(), rig.con.background(),
                        rig.game.refuel.tickCount, rig.watch.sleeps, secondsTold(rig.con)});
  };
  tl.ended = rig.runRefuel() == RefuelRig::Result::Ended;
  tl.end = rig.sim.now();
  tl.row1 = rig.trimmedRow(1);
  tl.row2 = rig.trimmedRow(2);
  tl.row1Cell = rig.cell(1, 1);
  tl.row2Cell = rig.cell(2, 1);
  tl.timeLeft = rig.game.refuel.timeLeft;
  return tl;
}

int tenths(const std::string& time) {
  int whole = 0, tenth = 0;
  if (std::sscanf(time.c_str(), "Zeit: %d.%d", &whole, &tenth) != 2) return -1;
  return whole * 10 + tenth;
}

class CountdownTimeline : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { noon = new Timeline(runUntilTimeOut(kNoon)); }
  static void TearDownTestSuite() { delete noon; }
  static Timeline* noon;
};
Timeline* CountdownTimeline::noon = nullptr;

TEST_F(CountdownTimeline, RunsFrom649To1AndTimesOutAtTick650) {
  const Timeline& tl = *noon;
  ASSERT_TRUE(tl.ended);
  ASSERT_EQ(tl.ticks.size(), 649u);
  EXPECT_EQ(tl.ticks.front().time, "Zeit:  64.9");
  EXPECT_EQ(tl.ticks[99].time, "Zeit:  55.0");
  EXPECT_EQ(tl.ticks.back().time, "Zeit:   0.1");
  for (std::size_t i = 0; i < tl.ticks.size(); ++i) {
    EXPECT_EQ(tenths(tl.ticks[i].time), 649 - static_cast<int>(i)) << i;
  }
  // Tick 650 has run out of time: 0.00042 left, below the limit of 0.1.
  EXPECT_GT(tl.timeLeft, 0.0f);
  EXPECT_LT(tl.timeLeft, 0.001f);
  EXPECT_EQ(tl.row1, german().refuel.chant[0]);
  EXPECT_EQ(tl.row2, german().refuel.chant[1]);
}

TEST_F(CountdownTimeline, TicksComeEveryThirdClockStep) {
  const Timeline& tl = *noon;
  ASSERT_EQ(tl.ticks.size(), 649u);
  EXPECT_EQ(tl.ticks.front().at, tl.loopStart);  // the first pass ticks at once
  for (std::size_t i = 1; i < tl.ticks.size(); ++i) {
    EXPECT_EQ(tickAt(tl.ticks[i].at) - tickAt(tl.ticks[i - 1].at), 3) << i;
  }
  // Between two ticks the loop sleeps once, straight to the next tick.
  EXPECT_EQ(tl.ticks.back().sleeps - tl.ticks.front().sleeps, 648);
  const double seconds650 =
      static_cast<double>(tickStart(tickAt(tl.ticks.back().at) + 3) - tl.loopStart) / 1e9;
  std::printf("650 countdown ticks take %.2f s of virtual time\n", seconds650);
  EXPECT_NEAR(seconds650, 107.0, 0.5);
}

TEST_F(CountdownTimeline, TheTimeFieldTellsTheRealSecondsLeft) {
  const Timeline& tl = *noon;
  ASSERT_EQ(tl.ticks.size(), 649u);
  // The tick that runs out of time comes three clock steps after the last.
  const Nanos timeOut = tickStart(tickAt(tl.ticks.back().at) + 3);
  for (std::size_t i = 0; i < tl.ticks.size(); ++i) {
    const double real = static_cast<double>(timeOut - tl.ticks[i].at) / 1e9;
    EXPECT_NEAR(tl.ticks[i].secondsTold, real, 0.06) << i;
  }
  EXPECT_NEAR(tl.ticks.front().secondsTold, 107.0, 0.5);
}

TEST_F(CountdownTimeline, UrgingDrawsAndErasures) {
  const Timeline& tl = *noon;
  ASSERT_EQ(tl.ticks.size(), 649u);
  const std::set<int> draws = {100, 251, 402, 553};
  const std::set<int> erasures = {150, 301, 452, 603};
  const std::set<std::string> messages = {"Gib Gas!   ", "Beeil dich!", "Mach schon!", "Schneller! ",
                                          std::string(11, ' ')};
  std::string field = std::string(11, ' ');
  for (int n = 1; n <= 649; ++n) {
    const TickSeen& t = tl.ticks[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE(n);
    if (draws.count(n)) {
      EXPECT_EQ(t.fg, 10);
      EXPECT_EQ(t.bg, 0);
      EXPECT_TRUE(messages.count(t.field)) << t.field;
      field = t.field;
    } else if (erasures.count(n)) {
      EXPECT_EQ(t.fg, 0);
      EXPECT_EQ(t.bg, 0);
      field = std::string(11, ' ');
      EXPECT_EQ(t.field, field);
    } else {
      EXPECT_EQ(t.fg, 15);
      EXPECT_EQ(t.bg, 0);
      EXPECT_EQ(t.field, field);  // unchanged between draw and erasure
    }
    // The count runs 1 to 151 and starts again at 0 on the 151st tick.
    EXPECT_EQ(t.tickCount, n % 151);
  }
}

TEST_F(CountdownTimeline, CarriesOnAcrossMidnight) {
  const Nanos start = (23 * 3600 + 59 * 60) * kSecond;
  const Timeline tl = runUntilTimeOut(start);
  ASSERT_TRUE(tl.ended) << "no time-out";
  ASSERT_EQ(tl.ticks.size(), 649u);
  EXPECT_LT(tl.ticks.front().at, 86400 * kSecond);
  EXPECT_GT(tl.ticks.back().at, 86400 * kSecond);
  EXPECT_EQ(tl.ticks.back().time, "Zeit:   0.1");
  // The clock steps start again at midnight, so the one gap that spans it
  // may be a little shorter or longer than three steps.
  for (std::size_t i = 1; i < tl.ticks.size(); ++i) {
    const Nanos gap = tl.ticks[i].at - tl.ticks[i - 1].at;
    EXPECT_GT(gap, tickStart(2)) << i;
    EXPECT_LE(gap, tickStart(4)) << i;
  }
  // Within a clock step of the same game at noon.
  const Nanos span = tl.ticks.back().at - tl.ticks.front().at;
  const Nanos noonSpan = noon->ticks.back().at - noon->ticks.front().at;
  EXPECT_LE(std::llabs(span - noonSpan), tickStart(1));
  EXPECT_EQ(tl.row1, german().refuel.chant[0]);
}

TEST(ChantScreen, TwoLinesLightBlueThenRed) {
  EXPECT_EQ(german().refuel.chant[0].size(), 54u);
  EXPECT_EQ(german().refuel.chant[1].size(), 71u);
  RefuelRig rig;
  rig.con.setColours(15, 0);
  rig.con.printLine("x");
  showChantScreen(rig.con, german().refuel);
  EXPECT_EQ(rig.trimmedRow(1), german().refuel.chant[0]);
  EXPECT_EQ(rig.trimmedRow(2), german().refuel.chant[1]);
  EXPECT_EQ(rig.cell(1, 1).attr, makeAttr(9, 0, false));
  EXPECT_EQ(rig.cell(1, 54).attr, makeAttr(9, 0, false));
  EXPECT_EQ(rig.cell(2, 71).attr, makeAttr(4, 0, false));
  EXPECT_EQ(rig.con.screen().cursorRow, 3);
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(rig.trimmedRow(row), "") << row;
}

// The urging draw is re-seeded from the clock reading of the moment.
TEST(Urging, DrawIsSeededFromTheReadingOfTheMoment) {
  const std::array<const char*, 5> texts = {"", "Gib Gas!", "Beeil dich!", "Mach schon!", "Schneller!"};
  std::set<int> picks;
  for (int step = 0; step < 40; ++step) {
    RefuelRig rig(kNoon + step * 55 * kMillis);
    rig.clock.setRandomState(0x123456u + static_cast<std::uint32_t>(step));
    rig.con.moveCursor(1, 1);

    // The same draw, worked out on a clock of its own.
    SimPlatform otherSim(kNoon + step * 55 * kMillis);
    Console otherCon(otherSim);
    GameClock other(otherCon);
    other.setRandomState(0x123456u + static_cast<std::uint32_t>(step));
    other.reseed(rig.clock.clock());
    const int expected = static_cast<int>(GameClock::floor(other.random() * 10.0f));

    showUrging(rig.game);
    SCOPED_TRACE(step);
    EXPECT_EQ(rig.game.refuel.urgePick, expected);
    picks.insert(expected);
    EXPECT_EQ(rig.con.foreground(), 10);
    EXPECT_EQ(rig.con.background(), 0);
    const std::string shown = rig.trimmedRow(17);
    if (expected >= 1 && expected <= 4) {
      EXPECT_EQ(shown, std::string(67, ' ') + texts[static_cast<std::size_t>(expected)]);
      EXPECT_EQ(rig.cell(17, 68).attr, makeAttr(10, 0, false));
      EXPECT_EQ(rig.con.screen().cursorRow, 18);
    } else {
      EXPECT_EQ(shown, "");
      EXPECT_EQ(rig.con.screen().cursorRow, 1);  // no message, no move
    }
  }
  EXPECT_GE(picks.size(), 5u);  // the readings spread the picks
}

TEST(Urging, EraseBlanksTheWholeField) {
  RefuelRig rig;
  rig.con.moveCursor(17, 60);
  rig.con.setColours(10, 0);
  rig.con.printLine("xxxxxxxxxxxxxxxxxxx");  // columns 60-78 and beyond the field
  eraseUrging(rig.con);
  EXPECT_EQ(rig.text(17, 60, 8), "xxxxxxxx");
  EXPECT_EQ(rig.text(17, 68, 11), std::string(11, ' '));
  EXPECT_EQ(rig.cell(17, 68).attr, makeAttr(0, 0, false));
  EXPECT_EQ(rig.cell(17, 78).attr, makeAttr(0, 0, false));
  EXPECT_EQ(rig.cell(17, 79).ch, ' ');
  EXPECT_EQ(rig.con.screen().cursorRow, 18);
  EXPECT_EQ(rig.con.cursorColumn(), 1);
}

// Needs the speaker's player: the silent stand-in logs no tones.
TEST(PoliceSequence, SirenSweepsAroundTheChantAndKeysChangeNothing) {
  RefuelRig rig;
  rig.passInstructions();
  std::vector<int> expected;
  for (int pass = 0; pass < 2; ++pass) {
    for (int f = 198; f <= 330; ++f) expected.push_back(f);
    for (int f = 339; f >= 207; --f) expected.push_back(f);
  }
  struct Seen {
    std::size_t tones;
    std::string row1, time;
  };
  std::vector<Seen> seen;
  bool pressed = false;
  rig.sim.setIdleHandler([&](SimPlatform& sim) {
    if (sim.toneLog().empty()) return;
    seen.push_back({sim.toneLog().size(), rig.trimmedRow(1), rig.timeShown()});
    if (!pressed && sim.toneLog().size() > 100) {
      pressed = true;
      sim.press(keys::kEsc, 1 * kMillis);
      sim.press("A", 1 * kMillis);
    }
  });
  EXPECT_EQ(rig.runRefuel(), RefuelRig::Result::Ended);

  std::vector<SimPlatform::ToneChange> log;
  for (const auto& t : rig.sim.toneLog()) {
    if (t.frequency != 0) log.push_back(t);
  }
  ASSERT_GE(log.size(), expected.size() - 2) << "no siren tones in the log: does the speaker play?";
  ASSERT_LE(log.size(), expected.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].frequency, expected[i]) << i;
    if (i + 1 < log.size()) {
      EXPECT_EQ(unitAt(log[i + 1].at) - unitAt(log[i].at), 16) << i;
    }
  }
  // The first pair sounds over the frozen game, the second over the chant.
  ASSERT_FALSE(seen.empty());
  for (const Seen& s : seen) {
    if (s.tones < 264) {
      EXPECT_EQ(s.time, "Zeit:   0.0") << s.tones;
      EXPECT_NE(s.row1, german().refuel.chant[0]) << s.tones;
    }
    if (s.tones > 268) {
      EXPECT_EQ(s.row1, german().refuel.chant[0]) << s.tones;
    }
  }
  EXPECT_TRUE(pressed);
  EXPECT_EQ(rig.trimmedRow(2), german().refuel.chant[1]);
}

}  // namespace
}  // namespace kavrek::test
