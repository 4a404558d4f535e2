// SPDX-License-Identifier: GPL-2.0-or-later
// The built game in a pseudo-terminal, for what sound costs when nothing
// sounds and how fast the game starts:
//  - idle: at the first typed-line prompt of the story, the processor time
//    and wake-ups (voluntary context switches) per second of all the game's
//    threads, with a private PulseAudio server (null sink; its own processor
//    time too) and with SDL's dummy driver;
//  - start: the time from exec to the title menu on the screen (the pty
//    answering the game's terminal query as a terminal would), with the
//    server, with the dummy driver, with no device at all, and with --mute.
// Prints figures; asserts nothing. Usage: bench_sound_idle [seconds] [game]
// (another build of the game may be given to compare).
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PtyGame.h"
#include "PulseServer.h"
#include "SteadyClock.h"

using namespace kavrek::testing;
using kavrek::testing::PtyGame;
using kavrek::testing::PtyOptions;
using kavrek::testing::steadyNanos;
using namespace std::chrono_literals;

namespace {

std::string gGame = kavrek::testing::gameBinary();

// The game (or the build given) in a pseudo-terminal, its bytes unread by
// any emulator so that the figures are the game's alone.
std::unique_ptr<PtyGame> run(const std::vector<std::string>& args) {
  return std::make_unique<PtyGame>(gGame, args, PtyOptions{"xterm-256color", nullptr, false});
}

void useDriver(const char* driver) {
  if (driver)
    setenv("SDL_AUDIODRIVER", driver, 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

void idle(const char* label, double seconds, pid_t server) {
  auto run0 = run({});
  PtyGame& game = *run0;
  if (!game.waitForBytes("Beenden", 0, 5s)) {
    std::printf("%s: the title menu did not appear\n", label);
    return;
  }
  game.readFor(200ms);
  const std::size_t from = game.raw().size();
  game.write("\r");
  if (!game.waitForBytes("Was nun?", from, 5s)) {
    std::printf("%s: the story did not start\n", label);
    return;
  }
  // The sound device (and the server's sink) have had their time to settle.
  game.readFor(4s);
  const ThreadCost g0 = ThreadCost::of(game.pid());
  const ThreadCost s0 = server > 0 ? ThreadCost::of(server) : ThreadCost{};
  const long long t0 = steadyNanos();
  while (steadyNanos() - t0 < static_cast<long long>(seconds * 1e9)) game.readFor(100ms);
  const double wall = static_cast<double>(steadyNanos() - t0) / 1e9;
  const ThreadCost g1 = ThreadCost::of(game.pid());
  const ThreadCost s1 = server > 0 ? ThreadCost::of(server) : ThreadCost{};
  int threads = 0;
  const auto g = g1.since(g0, &threads);
  std::printf("%-22s game (%d threads): CPU %.3f%% of a core, %.1f wake-ups/s", label, threads,
              100.0 * g.first / wall, static_cast<double>(g.second) / wall);
  if (server > 0) {
    const auto sv = s1.since(s0);
    std::printf("   server: CPU %.3f%%, %.1f wake-ups/s", 100.0 * sv.first / wall,
                static_cast<double>(sv.second) / wall);
  }
  std::printf("\n");
  kill(game.pid(), SIGTERM);
  game.finish(5s);
}

void startUp(const char* label, const std::vector<std::string>& args) {
  std::vector<double> ms;
  for (int i = 0; i < 10; ++i) {
    const long long t0 = steadyNanos();
    auto run0 = run(args);
    PtyGame& game = *run0;
    // Answer the terminal query at once, as a terminal does (without an
    // answer the game waits for one a little while).
    if (game.waitForBytes("\x1b[c", 0, 5s)) game.write("\x1b[?62;22c");
    if (!game.waitForBytes("Beenden", 0, 5s)) {
      std::printf("%s: the title menu did not appear\n", label);
      return;
    }
    ms.push_back(static_cast<double>(steadyNanos() - t0) / 1e6);
    game.write("\x1b[B\x1b[B\r");
    game.finish(5s);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-22s exec -> title menu: median %.1f ms, min %.1f, max %.1f (10 starts)\n", label,
              ms[ms.size() / 2], ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (argc > 2) gGame = argv[2];
  std::printf("%s, idle at the first prompt for %.0f s\n", gGame.c_str(), seconds);
  {
    PulseServer pulse;
    if (pulse.start()) {
      useDriver("pulseaudio");
      idle("PulseAudio null sink", seconds, pulse.pid());
      startUp("PulseAudio null sink", {});
    }
  }
  useDriver("dummy");
  idle("SDL dummy driver", seconds, -1);
  startUp("SDL dummy driver", {});
  // No server, no sound card: SDL's own search finds nothing.
  useDriver(nullptr);
  setenv("PULSE_SERVER", "unix:/nonexistent/kavrek-no-server", 1);
  startUp("no audio device", {});
  unsetenv("PULSE_SERVER");
  startUp("--mute", {"--mute"});
  return 0;
}
