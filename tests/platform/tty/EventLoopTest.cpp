// SPDX-License-Identifier: GPL-2.0-or-later
// The one wait of a game on a terminal, with standard input a pipe the test
// types into: keys come as they were typed and none is lost, a lone Esc once
// its time is up, a wake from another thread ends the wait, a poke only
// looks round, a hung-up input ends the game, and every wait sleeps a few
// times at most, never spinning (the hooks count each sleep).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/tty/EventLoop.h"

namespace kavrek::tty {
namespace {

class CountingHooks final : public EventLoop::Hooks {
 public:
  Nanos now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool ended() override { return gone; }
  bool beforeSleep(Nanos t, Nanos& until) override {
    ++sleeps;
    if (lookAgain > 0) until = std::min(until, t + lookAgain);
    return !outputGone;
  }
  void poked() override { ++pokes; }
  void signals() override { ++signalNews; }
  void inputGone() override {
    ++hangUps;
    gone = true;
  }
  void afterSleep(std::vector<KeyEvent>& out) override {
    ++wakes;
    if (extraKey) {
      out.push_back(KeyEvent{"x"});
      extraKey = false;
    }
  }

  bool gone = false;
  bool outputGone = false;
  bool extraKey = false;
  Nanos lookAgain = 0;
  int sleeps = 0, wakes = 0, pokes = 0, signalNews = 0, hangUps = 0;
};

// Standard input is a pipe for the test's length.
class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStdin_ = ::dup(STDIN_FILENO);
    ASSERT_GE(savedStdin_, 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_GE(::dup2(fds[0], STDIN_FILENO), 0);
    ::close(fds[0]);
    typing_ = fds[1];
    std::string error;
    ASSERT_TRUE(loop.open(error)) << error;
  }
  void TearDown() override {
    if (typing_ >= 0) ::close(typing_);
    ::dup2(savedStdin_, STDIN_FILENO);
    ::close(savedStdin_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(typing_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void hangUp() {
    ::close(typing_);
    typing_ = -1;
  }
  Nanos in(Nanos span) { return hooks.now() + span; }

  CountingHooks hooks;
  EventLoop loop{hooks, Handover{}};

 private:
  int savedStdin_ = -1;
  int typing_ = -1;
};

constexpr Nanos kMilli = 1'000'000;

std::string codes(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const KeyEvent& k : keys) s += k.code;
  return s;
}

TEST_F(EventLoopTest, KeysTypedBeforeTheWaitEndItAtOnce) {
  type("ab");
  std::vector<KeyEvent> out;
  EXPECT_TRUE(loop.wait(in(60 * kSecond), out));
  EXPECT_EQ(codes(out), "ab");
  EXPECT_EQ(hooks.sleeps, 1);
}

TEST_F(EventLoopTest, APassedDeadlineLooksOnceAndReturns) {
  std::vector<KeyEvent> out;
  EXPECT_TRUE(loop.wait(hooks.now() - kMilli, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(hooks.sleeps, 1);
  EXPECT_EQ(hooks.wakes, 1);
}

TEST_F(EventLoopTest, ShortDeadlinePassesWithoutSpinning) {
  std::vector<KeyEvent> out;
  EXPECT_TRUE(loop.wait(in(20 * kMilli), out));
  EXPECT_TRUE(out.empty());
  // One sleep to the deadline and the last look; a spurious wake at most.
  EXPECT_LE(hooks.sleeps, 3);
}

TEST_F(EventLoopTest, ALoneEscComesOnceItsTimeIsUp) {
  type(keys::kEsc);
  std::vector<KeyEvent> out;
  EXPECT_TRUE(loop.wait(in(60 * kSecond), out));
  EXPECT_EQ(codes(out), keys::kEsc);
  EXPECT_LE(hooks.sleeps, 3);
}

TEST_F(EventLoopTest, AWakeFromAnotherThreadEndsTheWait) {
  std::thread other([this] { loop.poke(); });
  std::vector<KeyEvent> out;
  EXPECT_TRUE(loop.wait(kForever, out));
  other.join();
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(hooks.pokes, 1);
}

TEST_F(EventLoopTest, APokeOnlyLooksRoundAndTheWaitGoesOn) {
  loop.poke(/*ends=*/false);
  std::vector<KeyEvent> out;
  type("q");
  EXPECT_TRUE(loop.wait(in(60 * kSecond), out));
  EXPECT_EQ(codes(out), "q");
  EXPECT_EQ(hooks.pokes, 1);
}

TEST_F(EventLoopTest, ThousandsOfKeysInOneBurstAllArriveInOrder) {
  std::string typed;
  for (int i = 0; i < 10000; ++i) typed += static_cast<char>('a' + i % 26);
  type(typed);
  std::vector<KeyEvent> out;
  int waits = 0;
  while (out.size() < typed.size() && waits < 100) {
    ASSERT_TRUE(loop.wait(in(60 * kSecond), out));
    ++waits;
  }
  EXPECT_EQ(codes(out), typed);
  EXPECT_LE(waits, 10);  // a read takes 4 KB at a time
}

TEST_F(EventLoopTest, AHungUpInputEndsTheGame) {
  hangUp();
  std::vector<KeyEvent> out;
  EXPECT_FALSE(loop.wait(kForever, out));
  EXPECT_EQ(hooks.hangUps, 1);
  EXPECT_FALSE(loop.wait(kForever, out));  // and every wait after it
}

TEST_F(EventLoopTest, OutputGoneBeforeTheSleepEndsTheWait) {
  hooks.outputGone = true;
  std::vector<KeyEvent> out;
  EXPECT_FALSE(loop.wait(kForever, out));
  EXPECT_EQ(hooks.wakes, 0);
}

TEST_F(EventLoopTest, AFrontEndsLookAgainBoundsTheSleep) {
  // Its own key after the first look (a console's modifier key, say): the
  // wait returns it without waiting for the deadline.
  hooks.lookAgain = 5 * kMilli;
  hooks.extraKey = true;
  std::vector<KeyEvent> out;
  EXPECT_TRUE(loop.wait(kForever, out));
  EXPECT_EQ(codes(out), "x");
  EXPECT_EQ(hooks.wakes, 1);
}

}  // namespace
}  // namespace kavrek::tty
