// SPDX-License-Identifier: GPL-2.0-or-later
// The one way the program ends, whatever asks for it: the loop returns the
// exit status with the sound stopped, and the whole program closes the sound
// output and gives the display back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "platform/KeyCodes.h"
#include "platform/sim/Script.h"
#include "platform/sim/SimPlatform.h"
#include "support/SimGame.h"
#include "top/RunGame.h"

namespace kavrek {
namespace {

struct EndCase {
  const char* name;
  // Sets up the script (and the display's going away) that ends the game.
  std::function<void(SimPlatform&, Script&)> arrange;
  bool lastScreenShown;  // the display still there to show the last screen
};

void toGameOver(Script& script) {
  script.when("-- Start --", {keys::kEnter}).whenType("? ", "1\r").then({" "});
}

const EndCase kEnds[] = {
    {"Beenden",
     [](SimPlatform&, Script& s) {
       s.when("Beenden", {keys::kDown, keys::kDown, keys::kEnter});
     },
     true},
    {"window closed at the title menu",
     [](SimPlatform& sim, Script& s) {
       s.check("Beenden", [&](SimPlatform&) { sim.goneAt(sim.now() + kSecond); });
     },
     false},
    {"terminal hung up while a game-over tune sounds",
     [](SimPlatform& sim, Script& s) {
       toGameOver(s);
       s.check("Game Over!", [&](SimPlatform&) { sim.goneAt(sim.now() + 300 * kMillis); });
     },
     false},
    {"Ctrl+C in a typed line",
     [](SimPlatform&, Script& s) {
       s.when("-- Start --", {keys::kEnter}).when("? ", {"1", keys::kCtrlC}).then({"x"});
     },
     true},
};

class ProgramEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, LoopReturnsZeroWithTheSoundStopped) {
  test::SimGame g;
  Script script{g.sim};
  GetParam().arrange(g.sim, script);

  EXPECT_EQ(runGame(g.game), 0);
  EXPECT_TRUE(script.done()) << g.sim.dump();
  EXPECT_FALSE(g.speaker.busy());
  EXPECT_EQ(g.speaker.frequency(), 0);
  if (GetParam().lastScreenShown) {
    EXPECT_EQ(g.sim.shown().cells, g.con.screen().cells) << "the last screen stays in view";
  } else {
    EXPECT_TRUE(g.con.displayGone());
  }
}

TEST_P(ProgramEnd, ProgramClosesTheSoundThenGivesTheDisplayBack) {
  SimPlatform sim;
  Script script{sim};
  GetParam().arrange(sim, script);
  EXPECT_EQ(playKavrek(sim, sim), 0);
  EXPECT_TRUE(sim.soundClosed());
  EXPECT_TRUE(sim.shutDown());
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& p) {
                           std::string n;
                           for (const char* c = p.param.name; *c; ++c) {
                             if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                                 (*c >= '0' && *c <= '9'))
                               n += *c;
                           }
                           return n;
                         });

TEST(DisplayGone, EveryWaitAfterItReportsItAgain) {
  SimPlatform sim;
  sim.goneAt(sim.now());
  std::vector<KeyEvent> out;
  EXPECT_FALSE(sim.wait(sim.now() + kSecond, out));
  EXPECT_FALSE(sim.wait(sim.now(), out));
}

}  // namespace
}  // namespace kavrek
