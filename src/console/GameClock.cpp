#include "console/GameClock.h"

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

Nanos GameClock::nextReadingChange() {
  const Nanos t = console_.platform().now();
  const Nanos midnight = t / kDay * kDay;
  return midnight + tickStart(tickAt(t - midnight) + 1);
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

float GameClock::clock() {
  const Nanos t = console_.platform().now();
  return readingForTicks(tickAt(t % kDay));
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
  const std::int64_t startDay = day();
  const float end = clock() + seconds;
  for (;;) {
    const float reading = clock();
    const std::int64_t days = day() - startDay;
    // Past midnight the readings start again at 0; count the days passed so
    // that a delay spanning midnight still ends about d seconds later.
    const bool past = days == 0 ? reading > end
                                : static_cast<double>(reading) + 86400.0 * static_cast<double>(days) >
                                      static_cast<double>(end);
    if (past) return;
    // Nothing can change before the clock's next step: sleep until then.
    console_.pumpUntil(nextReadingChange());
  }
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
