// SPDX-License-Identifier: GPL-2.0-or-later
// The game idling at the title menu in a pseudo-terminal: processor time
// used and bytes written per second. Only the flashing title word should
// cost output. Usage: bench_terminal_idle [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PtyGame.h"
#include "SteadyClock.h"

using kavrek::testing::gameBinary;
using kavrek::testing::PtyGame;
using kavrek::testing::PtyOptions;
using kavrek::testing::steadyNanos;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  struct Mode {
    const char* name;
    const char* term;
    const char* colorterm;
  } modes[] = {
      {"24-bit colour", "xterm-256color", "truecolor"},
      {"256 colours", "xterm-256color", nullptr},
      {"16 colours", "xterm", nullptr},
  };
  std::printf("title menu idle for %.0f s per mode (%s --mute)\n", seconds, gameBinary().c_str());
  for (const Mode& m : modes) {
    // Bytes only: no emulator.
    PtyGame game({"--mute"}, PtyOptions{m.term, m.colorterm, false});
    if (!game.waitForBytes("Beenden", 0, 5s)) {
      std::printf("%s: the title menu did not appear\n", m.name);
      return 1;
    }
    game.readFor(300ms);  // let the first frame finish
    const long long cpu0 = game.process().cpuNanos();
    const long long t0 = steadyNanos();
    std::size_t bytes = 0;
    std::size_t reads = 0;
    while (steadyNanos() - t0 < static_cast<long long>(seconds * 1e9)) {
      const std::size_t n = game.readFor(50ms);
      if (n > 0) ++reads;
      bytes += n;
    }
    const double wall = static_cast<double>(steadyNanos() - t0) / 1e9;
    const double cpu = static_cast<double>(game.process().cpuNanos() - cpu0) / 1e9;
    game.write("\x1b[B\x1b[B\r");
    const int status = game.finish(5s);
    std::printf("%-14s  CPU %.3f%% of one core   %.0f bytes/s   %.1f writes/s, %.1f bytes each   exit %d\n",
                m.name, 100.0 * cpu / wall, static_cast<double>(bytes) / wall,
                static_cast<double>(reads) / wall,
                reads ? static_cast<double>(bytes) / static_cast<double>(reads) : 0.0, status);
  }
  return 0;
}
