// The keyboard buffer, the pauses that key-downs end, the delay, and the
// clock-seeded random numbers.
#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/GameClock.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimPlatform.h"

namespace kavrek {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  SimPlatform sim;
  Console con{sim};
  GameClock clock{con};
};

TEST_F(ClockTest, PollReturnsEmptyThenTheExtendedCodeOnce) {
  EXPECT_EQ(con.pollKey(), "");
  sim.keyAt(sim.now(), keys::kUp);
  EXPECT_EQ(con.pollKey(), std::string("\0H", 2));
  EXPECT_EQ(con.pollKey(), "");
}

TEST_F(ClockTest, KeysWaitInOrderAcrossPolls) {
  sim.type("ab\r");
  con.pumpUntil(sim.now() + kSecond);
  con.pumpUntil(sim.now() + kSecond);
  con.pumpUntil(sim.now() + kSecond);
  EXPECT_EQ(con.pollKey(), "a");
  EXPECT_EQ(con.pollKey(), "b");
  EXPECT_EQ(con.pollKey(), "\r");
  EXPECT_EQ(con.pollKey(), "");
}

TEST_F(ClockTest, ReadingsMoveInWholeTicks) {
  const std::int64_t t0 = clock.tickCount();
  const float r0 = clock.clock();
  sim.keyAt(tickStart(t0 + 1) - 1, "x");
  con.pumpUntil(kForever);
  EXPECT_EQ(clock.clock(), r0);
  con.pumpUntil(tickStart(t0 + 1));
  EXPECT_GT(clock.clock(), r0);
  EXPECT_NEAR(clock.clock() - r0, 0.055, 0.006);
}

TEST_F(ClockTest, TimedPausesLastTheirTicks) {
  for (auto [seconds, ticks] : {std::pair{2, 36}, std::pair{3, 55}}) {
    const std::int64_t start = clock.tickCount();
    clock.pause(seconds);
    EXPECT_EQ(clock.tickCount() - start, ticks) << seconds;
  }
}

TEST_F(ClockTest, ShiftAloneEndsAPauseAndLeavesNothing) {
  sim.pressShift(500 * kMillis);
  const Nanos start = sim.now();
  clock.pause(3);
  EXPECT_EQ(sim.now() - start, 500 * kMillis);
  EXPECT_TRUE(con.keyBuffer().empty());
}

TEST_F(ClockTest, EnterEndsAPauseAndStaysInTheBuffer) {
  sim.press(keys::kEnter, 300 * kMillis);
  clock.pause(0);
  ASSERT_EQ(con.keyBuffer().size(), 1u);
  EXPECT_EQ(con.pollKey(), "\r");
}

TEST_F(ClockTest, KeyWaitingBeforeThePauseDoesNotEndIt) {
  sim.keyAt(sim.now(), "1");  // pressed before the pause begins
  sim.keyAt(sim.now() + 2 * kSecond, "2");
  clock.pause(0);
  EXPECT_EQ(sim.now(), tickStart(0) + 12 * 3600 * kSecond + 2 * kSecond);
  ASSERT_EQ(con.keyBuffer().size(), 2u);
  EXPECT_EQ(con.keyBuffer()[0], "1");
  EXPECT_EQ(con.keyBuffer()[1], "2");
}

TEST_F(ClockTest, AutoRepeatCountsAsAKeyDown) {
  // A held key repeats: each repeat is its own key-down.
  sim.press("a", 100 * kMillis);
  sim.press("a", 33 * kMillis);
  clock.pause(0);
  clock.pause(0);
  EXPECT_EQ(con.keyBuffer().size(), 2u);
}

TEST_F(ClockTest, DelayEndsAtTheFirstReadingPastItsEnd) {
  for (int i = 0; i < 20; ++i) {
    const float start = clock.clock();
    const std::int64_t t0 = clock.tickCount();
    clock.delay(0.1f);
    EXPECT_GT(clock.clock(), start + 0.1f);
    const std::int64_t steps = clock.tickCount() - t0;
    EXPECT_TRUE(steps == 2 || steps == 3) << steps;
    // One more tick back would not have been past the end.
    EXPECT_LE(GameClock::readingForTicks(clock.tickCount() - 1), start + 0.1f);
    // Start the next delay a little way into a tick.
    con.pumpUntil(sim.now() + 7 * kMillis);
  }
}

TEST_F(ClockTest, DelayLeavesKeysInTheBuffer) {
  sim.press("q", 30 * kMillis);
  clock.delay(0.1f);
  EXPECT_EQ(con.pollKey(), "q");
}

TEST(ClockMidnight, DelaySpanningMidnightEndsAfterItsLength) {
  // 0.05 s before the end of the day.
  const Nanos start = 86400 * kSecond - 50 * kMillis;
  SimPlatform sim(start);
  Console con(sim);
  GameClock clock(con);
  const float before = clock.clock();
  EXPECT_GT(before, 86399.0f);
  clock.delay(0.1f);
  const Nanos took = sim.now() - start;
  EXPECT_GE(took, 100 * kMillis);
  EXPECT_LE(took, 200 * kMillis);
  EXPECT_LT(clock.clock(), 1.0f);  // the reading started again at 0
}

TEST(ClockReading, NoonReadsAs43200AndMidnightAsZero) {
  EXPECT_EQ(GameClock::readingForTicks(0), 0.0f);
  SimPlatform sim(12 * 3600 * kSecond);
  Console con(sim);
  GameClock clock(con);
  EXPECT_NEAR(clock.clock(), 43200.0f, 0.06f);
  // The last reading of a day stays below one day's seconds.
  EXPECT_LT(GameClock::readingForTicks(tickAt(86400 * kSecond - 1)), 86400.0f);
}

TEST(RandomNumbers, WorkedValuesFromTheInitialState) {
  SimPlatform sim;
  Console con(sim);
  {
    GameClock clock(con);
    const float r = clock.random();
    EXPECT_EQ(clock.randomState(), 11837123u);
    EXPECT_EQ(r, 11837123.0f / 16777216.0f);
  }
  {
    GameClock clock(con);
    clock.reseed(43200.0f);
    EXPECT_EQ(clock.randomState(), 5825792u);
    const float r = clock.random();
    EXPECT_EQ(clock.randomState(), 9236419u);
    EXPECT_NEAR(r, 0.5505f, 0.0001f);
    EXPECT_EQ(GameClock::floor(r * 3) + 1, 2.0f);
    EXPECT_EQ(GameClock::floor(r * 10), 5.0f);
  }
}

TEST(RandomNumbers, ReseedKeepsTheLowEightBits) {
  SimPlatform sim;
  Console con(sim);
  GameClock clock(con);
  clock.setRandomState(0xABCDEF);
  clock.reseed(43200.0f);
  EXPECT_EQ(clock.randomState(), (22757u << 8) | 0xEFu);
}

TEST(RandomNumbers, DrawsStayInRangeForAnyClockReading) {
  SimPlatform sim;
  Console con(sim);
  GameClock clock(con);
  for (std::int64_t t = 0; t < tickAt(86400 * kSecond); t += 997) {
    clock.reseed(GameClock::readingForTicks(t));
    const float r = clock.random();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    const float tune = GameClock::floor(r * 3) + 1;
    ASSERT_TRUE(tune == 1 || tune == 2 || tune == 3);
    const float pick = GameClock::floor(r * 10);
    ASSERT_TRUE(pick >= 0 && pick <= 9);
  }
}

}  // namespace
}  // namespace kavrek
