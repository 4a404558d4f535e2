// SPDX-License-Identifier: GPL-2.0-or-later
// A platform on the real clock with no screen and no keys, for the tests and
// benchmarks that drive the console with a real sound output: a wait ends at
// its deadline or at wake(), whichever comes first.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "SteadyClock.h"
#include "platform/Platform.h"

namespace kavrek::testing {

class RealTimePlatform : public Platform {
 public:
  Nanos now() override { return steadyNanos(); }
  void present(const Screen&) override {}
  // Never returns keys; true as long as the platform stands. A wake() that
  // comes before the wait ends the next wait at once.
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void wake() override;
  void shutdown() override {}

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace kavrek::testing
