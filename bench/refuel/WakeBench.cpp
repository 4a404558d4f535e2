// SPDX-License-Identifier: GPL-2.0-or-later
// How often the built game's thread wakes up while the player does nothing,
// in a pseudo-terminal with sound off: at the title menu, in the refuelling
// game between keys, and at the escape ending's "Return...". Wake-ups are the
// voluntary context switches of the game's (main) thread, from
// /proc/PID/status; beside them, how often the screen changed (writes to the
// terminal) and the bytes written.
// Usage: bench_refuel_wakeups [seconds per screen]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "PtyGame.h"
#include "SteadyClock.h"
#include "ToFillingStation.h"

using kavrek::testing::gameBinary;
using kavrek::testing::PtyGame;
using kavrek::testing::steadyNanos;
using namespace std::chrono_literals;

namespace {

long long voluntarySwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "voluntary_ctxt_switches:") {
      long long n = -1;
      in >> n;
      return n;
    }
  }
  return -1;
}

class Game {
 public:
  Game() : game_({"--mute"}) {}

  bool until(const std::function<bool()>& done) { return game_.waitUntil(done, 10s); }
  bool shows(const char* text) { return game_.waitForText(text, 10s); }
  // Reads what arrives within the timeout; true when something came.
  bool drain(std::chrono::nanoseconds timeout) { return game_.readSome(timeout) > 0; }
  void write(std::string_view bytes) { game_.write(bytes); }
  // One key for a pause: written once the game waits, followed until it has
  // read it and waits again.
  bool press(char key) {
    const long long before = game_.process().bytesRead();
    write(std::string(1, key));
    return until([&] { return game_.process().bytesRead() > before && game_.process().waitingForInput(); });
  }
  const kavrek::testing::Emulator& screen() const { return game_.screen(); }
  pid_t pid() const { return game_.pid(); }
  std::size_t output() const { return game_.raw().size(); }
  long long cpu() const { return game_.process().cpuNanos(); }
  int finish() { return game_.finish(5s); }

 private:
  PtyGame game_;
};

// Watches the game for `seconds` with no key and prints its figures.
void idle(Game& g, const char* what, double seconds) {
  g.drain(300ms);
  while (g.drain(1ms)) {
  }
  const long long sw0 = voluntarySwitches(g.pid());
  const std::size_t out0 = g.output();
  const long long cpu0 = g.cpu();
  const long long t0 = steadyNanos();
  long changes = 0;
  while (steadyNanos() - t0 < static_cast<long long>(seconds * 1e9)) {
    if (g.drain(20ms)) ++changes;
  }
  const double wall = static_cast<double>(steadyNanos() - t0) / 1e9;
  const long long sw = voluntarySwitches(g.pid()) - sw0;
  std::printf("%-30s %6.1f wake-ups/s  %5.1f screen changes/s  %7.0f bytes/s  CPU %.3f%%\n", what,
              static_cast<double>(sw) / wall, static_cast<double>(changes) / wall,
              static_cast<double>(g.output() - out0) / wall,
              100.0 * static_cast<double>(g.cpu() - cpu0) / 1e9 / wall);
}

bool fail(const char* where, Game& g) {
  std::fprintf(stderr, "stuck at %s\n%s", where, g.screen().text().c_str());
  return false;
}

// From the title menu to the refuelling game's empty tank.
bool toRefuelling(Game& g) {
  if (const char* stuck = kavrek::testing::playToFillingStation(g)) return fail(stuck, g);
  return g.shows("Zeit:") || fail("station", g);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  std::printf("game thread idle for %.1f s per screen (%s --mute in a pty)\n", seconds, gameBinary().c_str());
  Game g;
  if (!g.shows("Beenden")) return fail("title menu", g), 1;
  idle(g, "title menu", seconds);
  if (!toRefuelling(g)) return 1;
  idle(g, "refuelling, between keys", seconds);
  std::string keys;
  for (int i = 0; i < 999; ++i) keys += i % 2 == 0 ? 'A' : 'B';
  g.write(keys);
  if (!g.shows("Return...")) return fail("escape ending", g), 1;
  idle(g, "\"Return...\"", seconds);
  g.write("\r");
  if (!g.shows("Tschüss")) return fail("credits", g), 1;
  for (int i = 0; i < 5; ++i) g.press(' ');
  g.shows("Thanks for playing!!!");
  g.write(" ");
  std::printf("exit status %d\n", g.finish());
  return 0;
}
