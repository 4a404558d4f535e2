// SPDX-License-Identifier: GPL-2.0-or-later
// What game code may use: the standard library (strings, numbers,
// containers, threads and their waits, durations) and the platform
// interface. The library's own uses of the names the core may not call
// (a timed lock's clock, an atomic wait's system call) still compile.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

#include "console/Console.h"
#include "platform/Platform.h"

int useIt(kavrek::Console& con) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", 42);
  con.printLine(buf);
  std::atomic<int> flag{1};
  flag.wait(0);
  std::timed_mutex m;
  (void)m.try_lock_for(std::chrono::milliseconds(1));
  std::ostringstream text;
  text << buf;
  return static_cast<int>(std::floor(1.5)) + static_cast<int>(text.str().size());
}
