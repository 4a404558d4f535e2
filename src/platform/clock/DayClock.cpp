// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/clock/DayClock.h"

#include <time.h>

namespace kavrek {

Nanos monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

Nanos localTimeOfDay() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  tm local{};
  localtime_r(&real.tv_sec, &local);
  // Hours fold into minutes and then seconds before scaling, so 01:02:03 gives 3723 seconds;
  // tv_nsec adds the fraction of a second that tm cannot hold.
  return ((static_cast<Nanos>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * kSecond +
         real.tv_nsec;
}

}  // namespace kavrek
