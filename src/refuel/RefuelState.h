// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling game's state, shared by the loop and the countdown. It lives
// for the rest of the run once the game has begun.
#pragma once

#include <cstdint>

namespace kavrek {

struct RefuelState {
  int expectedKey = 1;  // 1 = A counts next, 2 = B
  float litres = 0.0f;
  float timeLeft = 0.0f;
  // Clock reading (seconds since midnight) after which the next countdown
  // tick is due, and the day that reading belongs to (0 = the day the program
  // started), so that the countdown carries on past midnight.
  float nextTickTime = 0.0f;
  std::int64_t nextTickDay = 0;
  int tickCount = 0;  // ticks in the current urging cycle
  int urgePick = 0;   // the last urging draw, 0-9
  int timeoutPass = 0;
  int sirenFreq = 0;
};

}  // namespace kavrek
