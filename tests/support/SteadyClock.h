// SPDX-License-Identifier: GPL-2.0-or-later
// The steady clock in nanoseconds, for real-time harnesses and figures.
#pragma once

#include <chrono>
#include <cstdint>

namespace kavrek::testing {

inline std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace kavrek::testing
