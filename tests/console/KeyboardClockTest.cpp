// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer, the pauses that key-downs end, the delay, and the
// clock-seeded random numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "platform/Forwarding.h"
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

// Every shape of key code comes out of the buffer as it went in, in order:
// each byte alone (0 included), 0 with each scan code, and codes of any other
// shape a front end might send.
TEST_F(ClockTest, EveryCodeComesBackAsItWentIn) {
  std::vector<std::string> codes;
  for (int b = 0; b < 256; ++b) {
    codes.push_back(std::string(1, static_cast<char>(b)));
    codes.push_back(std::string{'\0', static_cast<char>(b)});
  }
  for (const char* odd : {"ab", "\x01\x02", "xyz"}) {
    codes.insert(codes.begin() + 100, odd);
    codes.push_back(odd);
  }
  codes.push_back(std::string("\0\0\0", 3));
  for (const std::string& c : codes) sim.keyAt(sim.now(), c);
  con.pumpNow();
  ASSERT_EQ(con.keysWaiting(), codes.size());
  const std::deque<std::string> copy = con.keyBuffer();
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), codes.begin(), codes.end()));
  for (const std::string& c : codes) ASSERT_EQ(con.pollKey(), c);
  EXPECT_EQ(con.pollKey(), "");
  EXPECT_EQ(con.keysWaiting(), 0u);
}

TEST_F(ClockTest, DiscardingKeysForgetsEveryShape) {
  for (const char* c : {"a", "odd", "\0H"}) sim.keyAt(sim.now(), std::string(c, c[0] ? std::strlen(c) : 2));
  con.pumpNow();
  con.discardKeys();
  EXPECT_TRUE(con.keyBuffer().empty());
  sim.keyAt(sim.now(), "zz");
  EXPECT_EQ(con.pollKey(), "zz");
}

// A paste of millions of keys waits in full, a few bytes a key.
static_assert(sizeof(Console::WaitingKey) <= 2);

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

// Counts the game's waits that could block: each is a wake-up of the game
// on a real platform.
constexpr Nanos kDayStartNoon = 12 * 3600 * kSecond;

class SleepCounter : public Forwarding {
 public:
  using Forwarding::Forwarding;
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
    if (deadline > inner().now()) ++sleeps;
    return inner().wait(deadline, out);
  }
  long sleeps = 0;
};

struct WakeCase {
  const char* name;
  std::function<void(SimPlatform&, GameClock&)> run;
  long sleeps;  // at most
};

class ClockWakeUps : public ::testing::TestWithParam<WakeCase> {};

// Nothing wakes the game to find nothing to do: a delay or a pause sleeps
// once, and once more for each key that arrives meanwhile.
TEST_P(ClockWakeUps, SleepOnlyUntilSomethingCanHappen) {
  SimPlatform sim;
  SleepCounter counter(sim);
  Console con(counter);
  GameClock clock(con);
  // A little way into a tick, as the game usually is.
  sim.keyAt(sim.now() + 17 * kMillis, "");
  con.pumpUntil(kForever);
  counter.sleeps = 0;
  GetParam().run(sim, clock);
  EXPECT_EQ(counter.sleeps, GetParam().sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockWakeUps,
    ::testing::Values(WakeCase{"Delay", [](SimPlatform&, GameClock& c) { c.delay(0.1f); }, 1},
                      WakeCase{"DelayWithAKeyMeanwhile",
                               [](SimPlatform& s, GameClock& c) {
                                 s.press("x", 30 * kMillis);
                                 c.delay(0.1f);
                               },
                               2},
                      WakeCase{"TimedPause", [](SimPlatform&, GameClock& c) { c.pause(3); }, 1},
                      WakeCase{"PauseEndedByAKey",
                               [](SimPlatform& s, GameClock& c) {
                                 s.press("x", 500 * kMillis);
                                 c.pause(0);
                               },
                               1},
                      WakeCase{"PauseWithAKeyWaitingBefore",
                               [](SimPlatform& s, GameClock& c) {
                                 s.keyAt(s.now(), "1");
                                 s.keyAt(s.now() + 2 * kSecond, "2");
                                 c.pause(0);
                               },
                               1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ClockWakeUps, AKeyDuringADelayDoesNotMoveItsEnd) {
  Nanos ends[2] = {0, 0};
  for (int withKey = 0; withKey < 2; ++withKey) {
    SimPlatform sim;
    Console con(sim);
    GameClock clock(con);
    if (withKey) sim.press("x", 40 * kMillis);
    clock.delay(0.1f);
    ends[withKey] = sim.now();
    EXPECT_EQ(con.keyBuffer().size(), static_cast<std::size_t>(withKey));
  }
  EXPECT_EQ(ends[0], ends[1]);
}

// A loop that only polls for a key between delays sleeps through the passes
// that find none, and still polls each key at the end of the delay it came
// in, as the loop running every pass does.
TEST(ClockWakeUps, DelaysUntilAKeySleepThroughEmptyPasses) {
  struct Arrival {
    Nanos after;
    bool shiftFirst;
  };
  for (const Arrival a : {Arrival{1, false}, Arrival{90 * kMillis, false}, Arrival{1234 * kMillis, false},
                          Arrival{tickStart(55), true}, Arrival{7 * kSecond + 3, true}}) {
    SCOPED_TRACE(a.after);
    Nanos polledAt[2] = {0, 0};
    for (int sleepThrough = 0; sleepThrough < 2; ++sleepThrough) {
      SimPlatform sim(kDayStartNoon + 17 * kMillis);
      SleepCounter counter(sim);
      Console con(counter);
      GameClock clock(con);
      if (a.shiftFirst) sim.keyAt(sim.now() + a.after / 2, "");
      sim.keyAt(sim.now() + a.after, "k");
      if (sleepThrough) {
        clock.delayUntilKey(0.1f);
        EXPECT_LE(counter.sleeps, a.shiftFirst ? 3 : 2);
      } else {
        do {
          clock.delay(0.1f);
        } while (con.keysWaiting() == 0);
      }
      polledAt[sleepThrough] = sim.now();
      EXPECT_EQ(con.pollKey(), "k");
    }
    EXPECT_EQ(polledAt[0], polledAt[1]);
  }
}

TEST(ClockWakeUps, DelayUntilAKeyWithOneWaitingIsOneDelay) {
  SimPlatform sim;
  SleepCounter counter(sim);
  Console con(counter);
  GameClock clock(con);
  sim.keyAt(sim.now(), "a");
  con.pumpNow();
  const std::int64_t t0 = clock.tickCount();
  clock.delayUntilKey(0.1f);
  const std::int64_t steps = clock.tickCount() - t0;
  EXPECT_TRUE(steps == 2 || steps == 3) << steps;
  EXPECT_EQ(counter.sleeps, 1);
  EXPECT_EQ(con.pollKey(), "a");
}

// The moment a wait for a reading ends is the start of the first tick whose
// reading is past the limit, on the same day or, past midnight, the next.
TEST(ClockLimits, FirstMomentPastIsTheFirstTickPastTheLimit) {
  constexpr Nanos kDay = 86400 * kSecond;
  auto readingAt = [&](Nanos t) {
    return DatedReading{GameClock::readingForTicks(tickAt(t % kDay)), t / kDay};
  };
  const std::int64_t lastTick = tickAt(kDay - 1);
  std::vector<DatedReading> limits;
  for (std::int64_t day : {0, 1}) {
    // Every tick of the last seconds of the day and the first of the next,
    // with the game's two spans added to the reading.
    for (std::int64_t t = lastTick - 60; t <= lastTick; ++t) {
      for (float span : {0.0f, 0.1f, 0.13f}) limits.push_back({GameClock::readingForTicks(t) + span, day});
    }
    for (std::int64_t t = 0; t < 40; ++t) limits.push_back({GameClock::readingForTicks(t) + 0.13f, day});
    for (float s : {-1.0f, 0.0f, 43200.0f, 43200.05f, 86399.99f, 86400.0f, 86400.2f, 200000.0f})
      limits.push_back({s, day});
  }
  for (const DatedReading& limit : limits) {
    SCOPED_TRACE(testing::Message() << limit.seconds << " on day " << limit.day);
    const Nanos m = GameClock::firstMomentPast(limit);
    ASSERT_GE(m, 0);
    EXPECT_TRUE(GameClock::readingPast(readingAt(m), limit));
    if (m > 0) {
      EXPECT_FALSE(GameClock::readingPast(readingAt(m - 1), limit));
    }
    EXPECT_EQ(m, tickStart(tickAt(m % kDay)) + m / kDay * kDay);  // a tick's first nanosecond
  }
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
