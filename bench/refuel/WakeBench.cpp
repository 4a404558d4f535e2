// How often the built game's thread wakes up while the player does nothing,
// in a pseudo-terminal with sound off: at the title menu, in the refuelling
// game between keys, and at the escape ending's "Return...". Wake-ups are the
// voluntary context switches of the game's (main) thread, from
// /proc/PID/status; beside them, how often the screen changed (writes to the
// terminal) and the bytes written.
// Usage: bench_refuel_wakeups [seconds per screen]
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "Emulator.h"
#include "GameProcess.h"
#include "PtyChild.h"

using namespace kavrek::bench;
using kavrek::testing::Emulator;
using kavrek::testing::GameProcess;

namespace {

constexpr Clock kSecond = 1'000'000'000LL;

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
  Game() : child_(PtyChild::exec(KAVREK_BINARY, {"--mute"})), process_(child_.pid) {}

  bool until(const std::function<bool()>& done, Clock timeout = 10 * kSecond) {
    const Clock end = nowNanos() + timeout;
    while (!done()) {
      if (nowNanos() >= end) return false;
      drain(2'000'000);
    }
    return true;
  }
  bool shows(const char* text) {
    return until([&] { return screen_.shows(text); });
  }
  // Reads what arrives within the timeout; true when something came.
  bool drain(Clock timeout) {
    pollfd fd{child_.master, POLLIN, 0};
    const timespec ts{static_cast<time_t>(timeout / kSecond), static_cast<long>(timeout % kSecond)};
    if (ppoll(&fd, 1, &ts, nullptr) <= 0) return false;
    char buf[16384];
    const ssize_t n = ::read(child_.master, buf, sizeof buf);
    if (n <= 0) return false;
    output_ += static_cast<std::size_t>(n);
    screen_.feed(std::string(buf, static_cast<std::size_t>(n)));
    return true;
  }
  void write(std::string_view bytes) { child_.write(bytes); }
  // One key for a pause: written once the game waits, followed until it has
  // read it and waits again.
  bool press(char key) {
    const long long before = process_.bytesRead();
    write(std::string(1, key));
    return until([&] { return process_.bytesRead() > before && process_.waitingForInput(); });
  }
  const Emulator& screen() const { return screen_; }
  pid_t pid() const { return child_.pid; }
  std::size_t output() const { return output_; }
  Clock cpu() const { return child_.cpuNanos(); }
  int finish() { return child_.finish(5 * kSecond); }

 private:
  PtyChild child_;
  GameProcess process_;
  Emulator screen_{25, 80};
  std::size_t output_ = 0;
};

// Watches the game for `seconds` with no key and prints its figures.
void idle(Game& g, const char* what, double seconds) {
  g.drain(300'000'000);
  while (g.drain(1'000'000)) {
  }
  const long long sw0 = voluntarySwitches(g.pid());
  const std::size_t out0 = g.output();
  const Clock cpu0 = g.cpu();
  const Clock t0 = nowNanos();
  long changes = 0;
  while (nowNanos() - t0 < static_cast<Clock>(seconds * 1e9)) {
    if (g.drain(20'000'000)) ++changes;
  }
  const double wall = static_cast<double>(nowNanos() - t0) / 1e9;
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

// From the title menu to the refuelling game's empty tank, the one way
// through the story.
bool toRefuelling(Game& g) {
  struct Step {
    const char* waitFor;
    const char* reply;
  };
  const Step replies[] = {{"Beenden", "\r"},       {"Was nun?", "3\r"},  {"Handeln angesagt", "1\r"},
                          {"(2) Bremsen", "2\r"},  {"Du bremst", "2\r"}, {"Ich rate mal", "2\r"},
                          {"soll es sein?", "3\r"}};
  for (const Step& s : replies) {
    if (!g.shows(s.waitFor)) return fail(s.waitFor, g);
    g.write(s.reply);
  }
  if (!g.shows("Richtig geratten") || !g.press(' ')) return fail("puzzle solved", g);
  if (!g.shows("Willst du geradeaus")) return fail("stolen car", g);
  g.write("1\r");
  for (int i = 0; i < 10; ++i) {
    if (i == 0 && !g.until([&] { return !g.screen().shows("Willst du"); })) return fail("tyre shot", g);
    if (!g.press(' ')) return fail("narration", g);
  }
  if (!g.shows("steht vor euch")) return fail("bear", g);
  g.write("2\r");
  if (!g.until([&] { return !g.screen().shows("steht vor euch"); })) return fail("bear's answer", g);
  for (int i = 0; i < 4; ++i) {
    if (!g.press(' ')) return fail("bear's answer and filling station", g);
  }
  if (!g.shows("A und B")) return fail("instructions", g);
  for (int i = 0; i < 3; ++i) {
    if (!g.press(' ')) return fail("instructions", g);
  }
  return g.shows("Zeit:") || fail("station", g);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  std::printf("game thread idle for %.1f s per screen (%s --mute in a pty)\n", seconds, KAVREK_BINARY);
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
