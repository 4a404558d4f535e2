// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling game played to each of its ends, through the hand-over to
// the escape ending, driven by scripts of keys.
#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "platform/sim/Script.h"
#include "refuel/Countdown.h"
#include "refuel/RefuelRig.h"

namespace kavrek::test {
namespace {

// From the refuelling game on, as the game's loop hands control over.
struct Played {
  bool ended = false;
  bool reachedEnding = false;
};

Played playFromRefuel(RefuelRig& rig) {
  Played p;
  const Next next = runRefuelGame(rig.game);
  p.reachedEnding = next == Next::EscapeEnding;
  p.ended = (p.reachedEnding ? runEscapeEnding(rig.game) : next) == Next::Quit;
  return p;
}

std::vector<std::string> keysOf(const std::string& s) {
  std::vector<std::string> out;
  for (char c : s) out.emplace_back(1, c);
  return out;
}

TEST(RefuellingEnds, WinningTheRefuellingGame) {
  RefuelRig rig;
  Script script(rig.sim);
  // The keys that end the three pauses stay in the buffer and count.
  std::string presses = alternating(999);
  presses[11] = 'b';  // either case counts
  script.when("Möglichkeit.", keysOf(presses.substr(0, 3)))
      .when("Zeit:", keysOf(presses.substr(3)))
      .when("Return...", {"x", keys::kEnter})
      .when("Thanks for playing!!!", {" "});
  const Played p = playFromRefuel(rig);
  EXPECT_TRUE(p.reachedEnding);
  EXPECT_TRUE(p.ended);
  EXPECT_TRUE(script.done()) << rig.sim.dump();
  EXPECT_GT(rig.game.refuel.timeLeft, 40.0f);  // 999 presses 20 ms apart
  EXPECT_EQ(rig.trimmedRow(1), "Thanks for playing!!!");
  const Cell c = rig.cell(1, 1);
  EXPECT_EQ(c.fg(), 12);
  EXPECT_TRUE(c.blink());
  EXPECT_EQ(c.bg(), rig.cell(24, 80).bg());
}

TEST(RefuellingEnds, RunningOutOfTime) {
  RefuelRig rig;
  Script script(rig.sim);
  script.when("Möglichkeit.", {" ", " ", " "}).when("Zeit:", keysOf("ABABAB"));
  const Nanos begin = rig.sim.now();
  const Played p = playFromRefuel(rig);
  EXPECT_FALSE(p.reachedEnding);
  EXPECT_TRUE(p.ended);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(rig.trimmedRow(1), german().refuel.chant[0]);
  EXPECT_EQ(rig.trimmedRow(2), german().refuel.chant[1]);
  EXPECT_EQ(rig.cell(1, 1).fg(), 9);
  EXPECT_EQ(rig.cell(2, 1).fg(), 4);
  // About 107 s of countdown, then up to four sweeps of 3.7 s (while the
  // speaker plays them; a silent speaker returns at once).
  const double seconds = static_cast<double>(rig.sim.now() - begin) / 1e9;
  EXPECT_GT(seconds, 106.9);
  EXPECT_LT(seconds, 107.3 + 4 * 3.66);
}

TEST(RefuellingEnds, EscDuringTheGame) {
  RefuelRig rig;
  Script script(rig.sim);
  script.when("Möglichkeit.", {" ", " ", " "}).when("Zeit:", {"A", "B", "a", keys::kEsc, "b"});
  const Played p = playFromRefuel(rig);
  EXPECT_FALSE(p.reachedEnding);
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(rig.game.refuel.litres, 0.05f + 0.05f + 0.05f);
  EXPECT_EQ(rig.litresShown(), " 0.2");
  EXPECT_EQ(rig.cell(22, 1).fg(), 6);  // the station is still shown
  EXPECT_EQ(rig.cell(19, 73).fg(), 4);
  EXPECT_EQ(rig.con.keyBuffer().size(), 0u);  // the b after Esc was never read...
  EXPECT_TRUE(rig.sim.keysPending());         // ...nor even pressed
}

}  // namespace
}  // namespace kavrek::test
