// SPDX-License-Identifier: GPL-2.0-or-later
// The whole game won on the simulated platform: from the title menu through
// the story (with the puzzle's hints), the refuelling game and the escape
// ending to the credits' last line.
#include <gtest/gtest.h>

#include <string>

#include "story/StorySupport.h"

namespace kavrek {
namespace {

using namespace storytest;

class WinningGame : public ::testing::Test, protected World {};

TEST_F(WinningGame, FromTheTitleMenuToTheCredits) {
  follow(wayThrough(true));
  // A and B alternately until the tank is full; the three keys that end the
  // instruction screen's waits already count.
  std::string presses;
  for (int i = 0; i < 999; ++i) presses += i % 2 == 0 ? 'A' : 'B';
  script.when("Möglichkeit.", keysOf(presses.substr(0, 3)));
  script.when("Zeit:", keysOf(presses.substr(3)));
  script.when("Return...", {kEnter});
  script.when("Thanks for playing!!!", {" "});
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();
  EXPECT_EQ(trimmed(con.screen().rowText(1)), "Thanks for playing!!!");
  EXPECT_GT(game.refuel.litres, 49.9f);
}

}  // namespace
}  // namespace kavrek
