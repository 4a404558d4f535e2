// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling race's help, played in tmux in real time at a steady pace
// (keys sent on a schedule, so that a slow moment does not add up): the
// strongest level switched on with F2 after the race began wins at one key
// a second; the first level, as --assist starts it, wins at 1.9 keys a
// second; without help, A and B three times a second lose as they always
// did. Each game takes a minute or two of real time (labelled slow).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "PlaySession.h"
#include "Walkthrough.h"

namespace kavrek::testing {
namespace {

using namespace std::chrono_literals;

struct Pace {
  const char* name;
  const char* args;
  int switches;                       // F2 presses once the race is on
  std::chrono::milliseconds spacing;  // between keys
  bool letters;                       // A and B in turn (else always "x")
  const char* said;                   // what the notice row says once the race is on
  bool won;
};

void PrintTo(const Pace& p, std::ostream* os) {
  *os << p.name;
}

class HelpedRace : public ::testing::TestWithParam<Pace> {};

TEST_P(HelpedRace, AtAPlayersPace) {
  const Pace& p = GetParam();
  PlaySession s(p.args);
  ASSERT_TRUE(s.attach()) << s.screen();
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  // Where the race is explained, the notice row says what F2 does (or, with
  // --assist, that the help is on).
  EXPECT_TRUE(s.waitFor({"F2"})) << s.screen();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.press("Space")) << s.screen();
  ASSERT_TRUE(s.waitFor({"Zeit:"})) << s.screen();
  // Switched on after the race began.
  for (int i = 0; i < p.switches; ++i) s.tmux().send({"F2"});
  EXPECT_TRUE(s.waitFor({p.said})) << s.screen();

  const auto start = std::chrono::steady_clock::now();
  bool won = false;
  bool lost = false;
  for (int i = 0; !won && !lost; ++i) {
    ASSERT_LT(std::chrono::steady_clock::now() - start, 180s) << s.screen();
    s.tmux().send({p.letters ? (i % 2 == 0 ? "a" : "b") : "x"});
    std::this_thread::sleep_until(start + p.spacing * (i + 1));
    const std::string screen = s.screen();
    won = screen.find("Return...") != std::string::npos;
    lost = screen.find("Polizeeeei") != std::string::npos || s.tmux().exitStatus(0ms).has_value();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %s after %.1f s\n", p.name, won ? "won" : "lost", seconds);
  EXPECT_EQ(won, p.won) << s.screen();
}

INSTANTIATE_TEST_SUITE_P(Help, HelpedRace,
                         ::testing::Values(Pace{"StrongestSwitchedOnInTheRaceOneKeyASecond", "--mute", 3,
                                                1000ms, false, "20 presses", true},
                                           Pace{"AssistOnePointNineKeysASecond", "--mute --assist", 0,
                                                1000ms * 10 / 19, false, "5 presses", true},
                                           Pace{"NoHelpThreePressesASecond", "--mute", 0, 333ms, true,
                                                "F2 switches it on", false}),
                         [](const ::testing::TestParamInfo<Pace>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace kavrek::testing
