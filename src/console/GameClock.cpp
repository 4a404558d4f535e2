// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/GameClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kavrek {

GameClock::GameClock(Console& console) : console_(console) {}

namespace {
constexpr Nanos kDay = 86400 * kSecond;
}

std::int64_t GameClock::tickCount() {
  return tickAt(console_.platform().now());
}

std::int64_t GameClock::day() {
  return console_.platform().now() / kDay;
}

DatedReading GameClock::datedClock() {
  for (;;) {
    const std::int64_t d = day();
    const float seconds = clock();
    if (day() == d) return {seconds, d};  // not torn by midnight
  }
}

float GameClock::readingForTicks(std::int64_t ticks) {
  // The time of day in hundredths, as the system derives it from the ticks.
  const std::int64_t hundredths = ticks * 65536 * 100 / kPitHz;
  const std::int64_t h = hundredths / 360000;
  const std::int64_t m = hundredths / 6000 % 60;
  const std::int64_t s = hundredths / 100 % 60;
  const std::int64_t c = hundredths % 100;
  return static_cast<float>(static_cast<double>((h * 60 + m) * 60 + s) + static_cast<double>(c) / 100.0);
}

bool GameClock::readingPast(DatedReading now, DatedReading limit) {
  const std::int64_t days = now.day - limit.day;
  if (days < 0) return false;  // a reading from before the limit's day
  if (days == 0) return now.seconds > limit.seconds;
  return static_cast<double>(now.seconds) + 86400.0 * static_cast<double>(days) >
         static_cast<double>(limit.seconds);
}

Nanos GameClock::firstMomentPast(DatedReading limit) {
  if (!std::isfinite(limit.seconds)) return limit.seconds < 0 ? Nanos{0} : kForever;
  // The last tick of a day is cut short by midnight.
  const std::int64_t lastTick = tickAt(kDay - 1);
  // A limit of many days' seconds is first passed a day or so before that
  // many days have gone by.
  const auto daysAhead = static_cast<std::int64_t>(std::max(0.0, std::floor(limit.seconds / 86400.0) - 1.0));
  for (std::int64_t d = std::max<std::int64_t>(limit.day, 0) + daysAhead;; ++d) {
    auto past = [&](std::int64_t tick) { return readingPast({readingForTicks(tick), d}, limit); };
    if (!past(lastTick)) continue;
    // Readings never fall within a day: the first tick past the limit.
    std::int64_t lo = 0;
    std::int64_t hi = lastTick;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (past(mid)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return d * kDay + tickStart(lo);
  }
}

DatedReading GameClock::readingAt(Nanos t) {
  return {readingForTicks(tickAt(t % kDay)), t / kDay};
}

float GameClock::clock() {
  return readingAt(console_.platform().now()).seconds;
}

void GameClock::pause(int seconds) {
  if (seconds <= 0) {
    console_.waitForKeyDown(kForever);
    return;
  }
  const std::int64_t ticks =
      static_cast<std::int64_t>(seconds) * 18 + std::llround(static_cast<double>(seconds) / 5.0);
  const std::int64_t start = tickCount();
  console_.waitForKeyDown(tickStart(start + ticks));
}

void GameClock::delay(float seconds) {
  const DatedReading start = datedClock();
  // Nothing ends the delay before the first clock step past its end: sleep
  // straight to it (keys arriving meanwhile are taken into the buffer).
  const Nanos end = firstMomentPast({start.seconds + seconds, start.day});
  while (console_.platform().now() < end) console_.pumpUntil(end);
}

void GameClock::delayUntilKey(float seconds) {
  const DatedReading start = datedClock();
  Nanos end = firstMomentPast({start.seconds + seconds, start.day});
  if (console_.keysWaiting() == 0) {
    // Key-downs that leave nothing in the buffer (Shift) and wake-ups from
    // the speaker change nothing either.
    while (console_.keysWaiting() == 0) console_.pumpUntil(kForever);
    // The delays go on one after another as the loop would have run them;
    // the key is polled at the end of the one it came in.
    const Nanos arrived = console_.platform().now();
    while (end < arrived) {
      const DatedReading from = readingAt(end);
      end = firstMomentPast({from.seconds + seconds, from.day});
    }
  }
  while (console_.platform().now() < end) console_.pumpUntil(end);
}

void GameClock::reseed(float reading) {
  const double x = static_cast<double>(reading);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const auto a = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto b = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  state_ = (state_ & 0xFFu) | ((a ^ b) << 8);
}

float GameClock::random() {
  state_ =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * 16598013u + 12820163u) & 0xFFFFFFu);
  return static_cast<float>(state_) / 16777216.0f;
}

float GameClock::floor(float x) {
  return std::floor(x);
}

}  // namespace kavrek
