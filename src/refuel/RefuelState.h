// The refuelling game's state, shared by the loop and the countdown. It lives
// for the rest of the run once the game has begun.
#pragma once

namespace kavrek {

struct RefuelState {
  int expectedKey = 1;  // 1 = A counts next, 2 = B
  float litres = 0.0f;
  float timeLeft = 0.0f;
  float nextTickTime = 0.0f;
  int tickCount = 0;
  int urgePick = 0;
  int timeoutPass = 0;
  int sirenFreq = 0;
};

}  // namespace kavrek
