// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the refuelling game in-process on a small platform with a real clock
// and no screen, and prints
//  - the CPU it uses while it waits for keys (no key for a few seconds), and
//  - how many accepted presses per CPU second it counts when the keys of a
//    whole game are typed ahead at once.
// Usage: bench_refuel [idle-seconds] [games]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "game/Game.h"
#include "refuel/RefuelGame.h"

namespace {

using kavrek::Nanos;
using Clock = std::chrono::steady_clock;

// Covers all threads of the process, user and system time together.
double cpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto sec = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

// Real time from noon; keys come from a plan, not a keyboard.
class BenchPlatform : public kavrek::Platform, public kavrek::SoundOutput {
 public:
  // Idle sends no letter keys, only Escape once idleFor_ has passed; Flood hands over a whole
  // game's presses in one wait.
  enum class Mode { Idle, Flood };
  BenchPlatform(Mode mode, Nanos idleFor) : mode_(mode), idleFor_(idleFor) {}

  Nanos now() override {
    return kNoon + std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  }
  void present(const kavrek::Screen&) override { ++frames; }
  bool wait(Nanos deadline, std::vector<kavrek::KeyEvent>& out) override {
    ++waits;
    const Nanos t = now();
    // Each of the first three waits with a future deadline is answered at once by an event with
    // empty text, without sleeping. The third sets loopStart_, so the idle time is measured from
    // there and not from construction.
    if (deadline > t && shifts_ < 3) {  // the instruction screen's three pauses
      ++shifts_;
      out.push_back({std::string()});
      if (shifts_ == 3) loopStart_ = t;
      return true;
    }
    // A wait whose deadline has already passed is a mere poll: it gets no key and does not count
    // as one of the three pauses.
    if (shifts_ < 3) return true;
    if (mode_ == Mode::Flood) {
      if (!flooded_) {
        flooded_ = true;
        for (int i = 0; i < 999; ++i) out.push_back({std::string(1, i % 2 == 0 ? 'A' : 'B')});
      }
      return true;
    }
    const Nanos stopAt = loopStart_ + idleFor_;
    // Tested before the deadline, so that a poll can deliver the Escape as well.
    if (t >= stopAt) {
      out.push_back({std::string("\x1b")});
      return true;
    }
    if (deadline <= t) return true;
    ++sleeps;
    // Sleeping past stopAt would delay the Escape. With stopAt 5 s ahead and the deadline 5.05 s
    // ahead, the sleep ends after 5 s and the next wait sends the key.
    const Nanos until = deadline < stopAt ? deadline : stopAt;
    std::unique_lock lock(m_);
    // Taking kNoon off again turns game time back into steady clock time. The predicate ignores
    // spurious wake-ups, and a wake that came before the sleep ends it immediately.
    cv_.wait_until(lock, start_ + std::chrono::nanoseconds(until - kNoon), [&] { return woken_; });
    woken_ = false;
    return true;
  }
  void wake() override {
    // Setting the flag under the mutex keeps a wake from slipping in between the sleeper's check
    // of woken_ and its blocking.
    std::lock_guard lock(m_);
    woken_ = true;
    cv_.notify_all();
  }
  void shutdown() override {}
  void attach(kavrek::SoundSource*) override {}
  void started(Nanos) override {}
  void close() override {}

  long frames = 0;
  long waits = 0;
  long sleeps = 0;

 private:
  static constexpr Nanos kNoon = 12 * 3600 * kavrek::kSecond;
  Mode mode_;
  Nanos idleFor_;
  Clock::time_point start_ = Clock::now();
  int shifts_ = 0;
  Nanos loopStart_ = 0;
  bool flooded_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
};

struct Run {
  bool escaped = false;
  float litres = 0;
  int ticks = 0;
};

Run playOnce(BenchPlatform& platform) {
  kavrek::Console con(platform);
  kavrek::GameClock clock(con);
  // The platform doubles as the sound output, with empty sound methods, so no audio device adds to
  // the figures.
  kavrek::Speaker speaker(con, platform);
  kavrek::Game game{con, clock, speaker};
  Run r;
  r.escaped = kavrek::runRefuelGame(game) == kavrek::Next::EscapeEnding;
  r.litres = game.refuel.litres;
  // Tenths of a second used up from 65: with 60.0 left, 5.0 * 10 gives 50 ticks. Rounding matters
  // because float tenths are inexact and truncation could lose a tick.
  r.ticks = static_cast<int>(std::lround((65.0f - game.refuel.timeLeft) * 10.0f));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const int games = argc > 2 ? std::atoi(argv[2]) : 300;

  {
    BenchPlatform platform(BenchPlatform::Mode::Idle, static_cast<Nanos>(idleSeconds * 1e9));
    const auto wall0 = Clock::now();
    const double cpu0 = cpuSeconds();
    const Run r = playOnce(platform);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf(
        "waiting for keys: %.2f s wall, %.4f s CPU (%.3f%% of one core), "
        "%ld sleeps (%.1f per s), %ld frames, %d countdown ticks%s\n",
        wall, cpu, 100.0 * cpu / wall, platform.sleeps, static_cast<double>(platform.sleeps) / wall,
        platform.frames, r.ticks, r.escaped ? " (unexpected win)" : "");
  }

  {
    long presses = 0;
    double cpu = 0;
    const auto wall0 = Clock::now();
    for (int g = 0; g < games; ++g) {
      // Each game needs a new platform, since shifts_ and flooded_ are never reset and a used one
      // would send no more keys. It is built before cpu0 is read, so its construction counts in
      // the wall time only.
      BenchPlatform platform(BenchPlatform::Mode::Flood, 0);
      const double cpu0 = cpuSeconds();
      const Run r = playOnce(platform);
      cpu += cpuSeconds() - cpu0;
      if (!r.escaped) {
        std::printf("game %d did not end in a win\n", g);
        return 1;
      }
      // Added only after a win, which is what lets all 999 keys count as accepted; 300 games make
      // 299,700 presses.
      presses += 999;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf(
        "keys typed ahead: %d games, %ld accepted presses in %.3f s CPU (%.3f s wall): "
        "%.0f presses per CPU second, %.2f us per press (set-up and drawing included)\n",
        games, presses, cpu, wall, static_cast<double>(presses) / cpu,
        1e6 * cpu / static_cast<double>(presses));
  }
  return 0;
}
