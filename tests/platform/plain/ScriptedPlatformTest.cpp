// SPDX-License-Identifier: GPL-2.0-or-later
// Scripted play's clock: when a scripted key is handed over, how time moves
// without one, and how the end of the script and a closed output end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/plain/PlainPlatform.h"

namespace kavrek::plain {
namespace {

class Script {
 public:
  explicit Script(std::string_view keys) {
    EXPECT_EQ(pipe(in_), 0);
    EXPECT_EQ(pipe(out_), 0);
    EXPECT_EQ(::write(in_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ::close(in_[1]);
    platform = std::make_unique<ScriptedPlatform>(in_[0], out_[1], WriterOptions{});
  }
  ~Script() {
    platform.reset();
    for (int fd : {in_[0], out_[0], out_[1]}) ::close(fd);
  }
  int readEnd() const { return out_[0]; }
  void closeReader() {
    ::close(out_[0]);
    out_[0] = -1;
  }

  std::unique_ptr<ScriptedPlatform> platform;

 private:
  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
};

std::vector<std::string> codes(const std::vector<KeyEvent>& events) {
  std::vector<std::string> out;
  for (const KeyEvent& e : events) out.push_back(e.code);
  return out;
}

TEST(ScriptedPlay, KeyEndsAWaitAtOnceButOnlyOncePerLookAtTheKeyboard) {
  Script s("ab{Up}");
  ScriptedPlatform& p = *s.platform;
  const Nanos start = p.now();
  EXPECT_EQ(start, ScriptedPlatform::kNoon);
  std::vector<KeyEvent> got;

  // A wait for a key gets one at once, with no time passing.
  ASSERT_TRUE(p.wait(kForever, got));
  EXPECT_EQ(codes(got), std::vector<std::string>{"a"});
  EXPECT_EQ(p.now(), start);

  // The game has not looked at the keyboard since: a timed wait (a delay
  // loop, the speaker) runs its time out without a key.
  ASSERT_TRUE(p.wait(start + kSecond, got));
  EXPECT_EQ(got.size(), 1u);
  EXPECT_EQ(p.now(), start + kSecond);

  // A poll collects nothing new, but the next timed wait gets the next key,
  // again at once: a scripted key ends the pause it meets.
  ASSERT_TRUE(p.wait(0, got));
  EXPECT_EQ(got.size(), 1u);
  ASSERT_TRUE(p.wait(p.now() + 3 * kSecond, got));
  EXPECT_EQ(codes(got), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.now(), start + kSecond);

  ASSERT_TRUE(p.wait(0, got));
  ASSERT_TRUE(p.wait(p.now() + kSecond, got));
  EXPECT_EQ(codes(got).back(), keys::kUp);
}

TEST(ScriptedPlay, AfterTheScriptTimeGoesOnUntilTheGameWaitsForAKey) {
  Script s("x");
  ScriptedPlatform& p = *s.platform;
  std::vector<KeyEvent> got;
  ASSERT_TRUE(p.wait(kForever, got));
  const Nanos ended = p.now();
  // Pauses and countdowns run out as if the player had stopped typing.
  for (int i = 1; i <= 100; ++i) {
    ASSERT_TRUE(p.wait(0, got));
    ASSERT_TRUE(p.wait(p.now() + kSecond, got)) << "second " << i;
  }
  EXPECT_EQ(p.now(), ended + 100 * kSecond);
  EXPECT_EQ(got.size(), 1u);
  // A wait for a key cannot end: the game is over.
  EXPECT_FALSE(p.wait(kForever, got));
  EXPECT_FALSE(p.wait(0, got)) << "and stays over";
}

TEST(ScriptedPlay, AGameThatNeverWaitsForAKeyEndsTenMinutesAfterTheScript) {
  Script s("");
  ScriptedPlatform& p = *s.platform;
  std::vector<KeyEvent> got;
  Nanos polls = 0;
  while (p.wait(0, got) && p.wait(p.now() + kSecond / 10, got)) ++polls;
  EXPECT_EQ(p.now(), ScriptedPlatform::kNoon + ScriptedPlatform::kAfterEnd);
  EXPECT_GT(polls, 5000);  // a title menu's passes, ten a second
}

TEST(ScriptedPlay, ClosedOutputEndsTheGame) {
  signal(SIGPIPE, SIG_IGN);
  Script s("1234");
  ScriptedPlatform& p = *s.platform;
  s.closeReader();
  Screen screen;
  screen.at(1, 1).ch = 'X';
  p.present(screen);
  std::vector<KeyEvent> got;
  EXPECT_FALSE(p.wait(kForever, got));
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace kavrek::plain
