// SPDX-License-Identifier: GPL-2.0-or-later
#include "RealTimePlatform.h"

#include <algorithm>
#include <chrono>

namespace kavrek::testing {

bool RealTimePlatform::wait(Nanos deadline, std::vector<KeyEvent>&) {
  std::unique_lock lock(m_);
  while (!woken_) {
    const Nanos left = deadline - steadyNanos();
    if (left <= 0) break;
    // A second at most at a time: a far deadline (kForever) must not
    // overflow the clock's arithmetic.
    cv_.wait_for(lock, std::chrono::nanoseconds(std::min<Nanos>(left, kSecond)));
  }
  woken_ = false;
  return true;
}

void RealTimePlatform::wake() {
  {
    std::lock_guard lock(m_);
    woken_ = true;
  }
  cv_.notify_one();
}

}  // namespace kavrek::testing
