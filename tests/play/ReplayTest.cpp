// SPDX-License-Identifier: GPL-2.0-or-later
// A game played live in a real terminal, with its keys recorded: lost once
// (the game-over tune is picked from the clock), then won, the race with a
// player's real timing. Its recording played again, as fast as it goes in
// plain text and at its own pace in the terminal, tells the same game: each
// transcript is the live one, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "Walkthrough.h"

namespace kavrek::testing {
namespace {

void loseOnce(PlaySession& s) {
  ASSERT_TRUE(s.waitFor({"-- Menü --", "-- Start --", "Beenden"})) << s.screen();
  ASSERT_TRUE(s.attach()) << "no game process";
  s.tmux().send({"Enter"});
  ASSERT_TRUE(s.waitFor({"Was nun?"})) << s.screen();
  expectPrompt(s, "? ");
  s.type("1");
  s.tmux().send({"Enter"});
  ASSERT_TRUE(s.waitFor({"Du bleibst stehen und gibst auf."})) << s.screen();
  ASSERT_TRUE(s.press("Space"));
  ASSERT_TRUE(s.waitFor({"Game Over!"})) << s.screen();
  // A key goes on once the tune (one of three, picked from the clock) has
  // played; those pressed while it plays wait for the title menu, which
  // takes no notice of them.
  const auto end = std::chrono::steady_clock::now() + kScreenTimeout;
  while (!s.waitFor({"-- Menü --"}, 500ms)) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << s.screen();
    s.tmux().send({"Space"});
  }
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecordedGame, ReplaysToTheLiveTranscriptInPlainTextAndInTheTerminal) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  PlaySession live("--mute --record live.rec --transcript live.txt");
  ASSERT_NO_FATAL_FAILURE(loseOnce(live));
  ASSERT_NO_FATAL_FAILURE(playStory(live));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(live));
  ASSERT_NO_FATAL_FAILURE(fillTank(live));
  ASSERT_NO_FATAL_FAILURE(finishEnding(live));
  ASSERT_EQ(live.tmux().exitStatus(kScreenTimeout), 0) << readFile(live.tmux().path("stderr"));
  const std::string recording = live.tmux().path("live.rec");
  const std::string transcript = readFile(live.tmux().path("live.txt"));
  ASSERT_NE(transcript.find("Game Over!"), std::string::npos);
  ASSERT_NE(transcript.find("Thanks for playing!!!"), std::string::npos);
  // Two batches for the menu, a reply of two keys, the two keys after it,
  // then the whole winning game.
  EXPECT_NE(readFile(recording).find("{Space}"), std::string::npos);

  // As fast as it goes: standard output and a transcript beside it.
  const std::string plain = live.tmux().path("plain.txt");
  const std::string beside = live.tmux().path("beside.txt");
  const std::string errors = live.tmux().path("plain.err");
  ASSERT_EQ(run(shellQuote(gameBinary()) + " --plain --replay " + shellQuote(recording) + " --transcript " +
                shellQuote(beside) + " > " + shellQuote(plain) + " 2> " + shellQuote(errors)),
            0)
      << readFile(errors);
  EXPECT_EQ(readFile(plain), transcript);
  EXPECT_EQ(readFile(beside), transcript);

  // At the pace it was played, in the terminal; the screen shows the game,
  // and keys pressed meanwhile change nothing.
  PlaySession again("--mute --replay " + shellQuote(recording) + " --transcript again.txt");
  ASSERT_TRUE(again.waitFor({"Game Over!"}, 60s)) << again.screen();
  again.type("2");
  again.tmux().send({"Enter"});
  again.tmux().send({"Down"});
  ASSERT_TRUE(again.waitFor({"Zeit:"}, 120s)) << again.screen();
  ASSERT_EQ(again.tmux().exitStatus(180s), 0) << readFile(again.tmux().path("stderr"));
  EXPECT_EQ(readFile(again.tmux().path("again.txt")), transcript);
}

// Esc ends a replay at once, as the end of the game: status 0, nothing said.
TEST(RecordedGame, EscEndsAReplayInTheTerminal) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  PlaySession live("--mute --record live.rec");
  ASSERT_NO_FATAL_FAILURE(loseOnce(live));
  live.tmux().send({"Down"});
  live.tmux().send({"Down"});
  live.tmux().send({"Enter"});
  ASSERT_EQ(live.tmux().exitStatus(kScreenTimeout), 0) << readFile(live.tmux().path("stderr"));

  PlaySession again("--mute --replay " + shellQuote(live.tmux().path("live.rec")));
  // The tune plays for a few seconds: Esc comes in the middle of it.
  ASSERT_TRUE(again.waitFor({"Game Over!"}, 60s)) << again.screen();
  again.tmux().send({"Escape"});
  ASSERT_EQ(again.tmux().exitStatus(kScreenTimeout), 0) << again.screen();
  EXPECT_EQ(readFile(again.tmux().path("stderr")), "");
  EXPECT_NE(again.screen().find("Game Over!"), std::string::npos)
      << "the screen stays as the replay left it:\n"
      << again.screen();
  expectCleanExit(again);
}

}  // namespace
}  // namespace kavrek::testing
