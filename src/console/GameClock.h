// The game's sense of time: the time-of-day reading in whole clock ticks,
// pauses ended by a key going down, the short delay that paces the menu and
// the ending, and the clock-seeded random numbers.
#pragma once

#include <cstdint>

#include "console/Console.h"

namespace kavrek {

// Clock ticks in one day, as the system timer counts them.
constexpr std::int64_t kTicksPerDay = 1'573'040;

class GameClock {
 public:
  explicit GameClock(Console& console);

  // Seconds since midnight, single precision, moving in whole ticks; starts
  // again at 0 at midnight.
  float clock();
  // The same reading split into the day it belongs to (0 = the day the
  // program started) and the unwrapped tick count since that day's midnight.
  std::int64_t tickCount();
  int dayOf(std::int64_t ticks) const { return static_cast<int>(ticks / kTicksPerDay); }
  static float readingForTicks(std::int64_t ticks);

  // n = 0: until a key goes down; n > 0: until n seconds (n*18 + n/5 ticks)
  // have passed or a key goes down. The key stays in the keyboard buffer.
  void pause(int seconds);
  // Returns at the first clock reading greater than a fresh reading plus d.
  // Keys pressed meanwhile stay in the buffer. Sleeps between clock steps.
  void delay(float seconds);

  void reseed(float reading);
  float random();
  static float floor(float x);

  std::uint32_t randomState() const { return state_; }
  void setRandomState(std::uint32_t s) { state_ = s & 0xFFFFFF; }

  Console& console() { return console_; }

 private:
  Console& console_;
  std::uint32_t state_ = 327680;
};

}  // namespace kavrek
