// The game idling at the title menu in a pseudo-terminal: processor time
// used and bytes written per second. Only the flashing title word should
// cost output. Usage: bench_terminal_idle [seconds]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PtyChild.h"

using namespace kavrek::bench;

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
  std::printf("title menu idle for %.0f s per mode (%s --mute)\n", seconds, KAVREK_BINARY);
  for (const Mode& m : modes) {
    PtyChild game = PtyChild::exec(KAVREK_BINARY, {"--mute"}, m.term, m.colorterm);
    std::string out;
    if (!game.readUntil(out, "Beenden", 5'000'000'000LL)) {
      std::printf("%s: the title menu did not appear\n", m.name);
      return 1;
    }
    game.readFor(out, 300'000'000);  // let the first frame finish
    const Clock cpu0 = game.cpuNanos();
    const Clock t0 = nowNanos();
    std::string idle;
    std::size_t reads = 0;
    while (nowNanos() - t0 < static_cast<Clock>(seconds * 1e9)) {
      if (game.readFor(idle, 50'000'000) > 0) ++reads;
    }
    const double wall = static_cast<double>(nowNanos() - t0) / 1e9;
    const double cpu = static_cast<double>(game.cpuNanos() - cpu0) / 1e9;
    game.write("\x1b[B\x1b[B\r");
    const int status = game.finish(5'000'000'000LL);
    std::printf("%-14s  CPU %.3f%% of one core   %.0f bytes/s   %.1f writes/s, %.1f bytes each   exit %d\n",
                m.name, 100.0 * cpu / wall, static_cast<double>(idle.size()) / wall,
                static_cast<double>(reads) / wall,
                reads ? static_cast<double>(idle.size()) / static_cast<double>(reads) : 0.0, status);
  }
  return 0;
}
