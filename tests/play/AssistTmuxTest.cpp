// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling race's help, played in tmux in real time: pressing A and B
// three times a second wins with --assist and loses without it. Each game
// takes a minute or two of real time (labelled slow).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PlaySession.h"
#include "Walkthrough.h"

namespace kavrek::testing {
namespace {

using namespace std::chrono_literals;

class AssistedRace : public ::testing::TestWithParam<bool> {};

TEST_P(AssistedRace, ThreePressesASecond) {
  const bool assist = GetParam();
  PlaySession s(assist ? "--mute --assist" : "--mute");
  ASSERT_TRUE(s.attach()) << s.screen();
  if (assist) {
    // Said where the player looks, beside the game.
    EXPECT_TRUE(s.waitFor({"help for the refuelling race is on"})) << s.screen();
  }
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.press("Space")) << s.screen();
  ASSERT_TRUE(s.waitFor({"Zeit:"})) << s.screen();

  const auto start = std::chrono::steady_clock::now();
  bool won = false;
  bool lost = false;
  for (int i = 0; !won && !lost; ++i) {
    ASSERT_LT(std::chrono::steady_clock::now() - start, 170s) << s.screen();
    s.tmux().send({i % 2 == 0 ? "a" : "b"});
    std::this_thread::sleep_for(333ms);
    const std::string screen = s.screen();
    won = screen.find("Return...") != std::string::npos;
    lost = screen.find("Polizeeeei") != std::string::npos || s.tmux().exitStatus(0ms).has_value();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %s after %.1f s at three presses a second\n", assist ? "--assist" : "without help",
              won ? "won" : "lost", seconds);
  EXPECT_EQ(won, assist) << s.screen();
}

INSTANTIATE_TEST_SUITE_P(Help, AssistedRace, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "Assisted" : "Unassisted");
                         });

}  // namespace
}  // namespace kavrek::testing
