// The story's one way through, played in a real terminal: every prompt where
// the player expects it, the keys that ended waits standing typed at the
// next prompt, and the refuelling game starting with an empty tank.
#include <gtest/gtest.h>

#include "Walkthrough.h"

namespace kavrek::testing {
namespace {

TEST(StoryInTmux, WinningPathReachesTheRefuellingGame) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  PlaySession s;
  ASSERT_NO_FATAL_FAILURE(playStory(s));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(s));
}

}  // namespace
}  // namespace kavrek::testing
