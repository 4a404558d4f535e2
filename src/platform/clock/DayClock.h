// SPDX-License-Identifier: GPL-2.0-or-later
// The real clock as the game reads it on a real machine: it runs on the
// monotonic clock (so setting the wall clock never makes it jump), counted
// from the local time of day at which it was started, so that a reading is
// the time since midnight, as the PC's timer gave it.
#pragma once

#include "platform/Platform.h"

namespace kavrek {

// The monotonic clock.
Nanos monotonicNow();
// The wall clock's time since the local midnight.
Nanos localTimeOfDay();

class DayClock {
 public:
  DayClock() : start_(monotonicNow()), offset_(localTimeOfDay()) {}
  Nanos now() const { return monotonicNow() - start_ + offset_; }

 private:
  Nanos start_;
  Nanos offset_;
};

}  // namespace kavrek
