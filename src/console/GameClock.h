// SPDX-License-Identifier: GPL-2.0-or-later
// The game's sense of time: the time-of-day reading in whole clock ticks,
// pauses ended by a key going down, the short delay that paces the menu and
// the ending, and the clock-seeded random numbers.
#pragma once

#include <cstdint>

#include "console/Console.h"

namespace kavrek {

// A clock reading together with the day it belongs to (0 = the day the
// program started): readings start again at 0 at midnight.
struct DatedReading {
  float seconds;
  std::int64_t day;
};

class GameClock {
 public:
  explicit GameClock(Console& console);

  // Seconds since midnight, single precision, moving in whole ticks counted
  // from midnight; starts again at 0 at midnight.
  float clock();
  // Days since the local midnight before the program started (0 on the
  // first day): the clock reading alone cannot tell them apart.
  std::int64_t day();
  // The reading and its day, taken together (never torn by midnight).
  DatedReading datedClock();
  // Timer ticks since the first midnight, never wrapped (pauses count these).
  std::int64_t tickCount();
  // The reading for a number of ticks since midnight.
  static float readingForTicks(std::int64_t ticks);
  // The reading and its day at a moment (nanoseconds since the first midnight).
  static DatedReading readingAt(Nanos t);

  // True when `now` is past `limit`. On the same day this is the plain
  // comparison of readings; for a later day the days between count 86400 s
  // each, so that a limit set just before midnight is still passed; a
  // reading from a day before the limit's is never past it.
  static bool readingPast(DatedReading now, DatedReading limit);
  // The first moment (the start of a clock tick) at which a reading is past
  // `limit`: nothing that waits for that can happen any earlier.
  static Nanos firstMomentPast(DatedReading limit);

  // n = 0: until a key goes down; n > 0: until n seconds (n*18 + n/5 ticks)
  // have passed or a key goes down. The key stays in the keyboard buffer.
  void pause(int seconds);
  // Returns at the first clock reading greater than a fresh reading plus d.
  // Keys pressed meanwhile stay in the buffer. Sleeps straight to the clock
  // step at which it ends (keys that arrive meanwhile are taken in).
  void delay(float seconds);
  // The delays of a loop that does nothing between them but poll for a key
  // (and act on one it finds), run while no key is waiting. The passes that
  // would find none change nothing, so they are slept through: the game
  // wakes when a key comes and returns at the end of the delay that key came
  // in, as the loop would have polled it. With a key waiting already, it is
  // one delay.
  void delayUntilKey(float seconds);

  void reseed(float reading);
  float random();
  static float floor(float x);

  std::uint32_t randomState() const { return state_; }
  void setRandomState(std::uint32_t s) { state_ = s & 0xFFFFFF; }

 private:
  Console& console_;
  std::uint32_t state_ = 327680;
};

}  // namespace kavrek
