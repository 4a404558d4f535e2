// SPDX-License-Identifier: GPL-2.0-or-later
// The game wired on the simulated platform, as every test (and a benchmark
// or tool) that plays it needs it: the console, clock and speaker over a
// SimPlatform, with a watch between the platform and the console that
// records what the game did at each wait.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "game/Game.h"
#include "platform/Forwarding.h"
#include "platform/sim/SimPlatform.h"

namespace kavrek::test {

constexpr Nanos kNoon = 12 * 3600 * kSecond;

// Passes everything through to the simulated platform and records the
// game's waits: a poll (a wait that only collects what has arrived) or a
// sleep (a wait that could block: a wake-up of the game). A game polls once
// at the start of each pass of its loops (the title menu, the refuelling
// game), so the screens and times at the polls are the passes.
class SimWatch : public Forwarding {
 public:
  explicit SimWatch(SimPlatform& sim) : Forwarding(sim), sim_(sim) {}

  void present(const Screen& s) override {
    sim_.present(s);
    if (keepPasses && !passes.empty()) passes.back() = s;
  }
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
    if (deadline <= sim_.now()) {
      pollTimes.push_back(sim_.now());
      if (keepPasses) passes.emplace_back();
      // A key scheduled here for now arrives with this poll.
      if (onPoll) onPoll(sim_);
    } else {
      ++sleeps;
    }
    return sim_.wait(deadline, out);
  }

  // Called at each poll, before the platform answers it.
  std::function<void(SimPlatform&)> onPoll;
  std::vector<Nanos> pollTimes;  // the time of each poll
  bool keepPasses = false;       // keep `passes` (a screen each: a few KiB)
  std::vector<Screen> passes;    // the screen last shown after each poll
  long sleeps = 0;               // waits that could block: the game's wake-ups

 private:
  SimPlatform& sim_;
};

// The game on the simulated platform, from the given time of day.
struct SimGame {
  explicit SimGame(Nanos start = kNoon) : sim(start) {}
  SimGame(const SimGame&) = delete;
  SimGame& operator=(const SimGame&) = delete;

  SimPlatform sim;
  SimWatch watch{sim};
  Console con{watch};
  GameClock clock{con};
  Speaker speaker{con, sim};
  Game game{con, clock, speaker};
};

}  // namespace kavrek::test
