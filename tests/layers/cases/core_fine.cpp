// SPDX-License-Identifier: GPL-2.0-or-later
// What game code may use: the standard library (strings, numbers,
// containers, threads) and the platform interface.
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "console/Console.h"
#include "platform/Platform.h"

int useIt(kavrek::Console& con) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", 42);
  con.printLine(buf);
  return static_cast<int>(std::floor(1.5));
}
