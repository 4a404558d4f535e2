// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling game in a pseudo-terminal: how many A/B presses per second
// it takes without losing one (litres == 0.05 x presses sent), how fast it
// works off a burst, and its processor time while it waits for keys.
// Usage: bench_play_refuel [idle seconds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PtyGame.h"
#include "SteadyClock.h"
#include "ToFillingStation.h"

using kavrek::testing::Emulator;
using kavrek::testing::GameProcess;
using kavrek::testing::PtyGame;

namespace {

using Clock = long long;  // nanoseconds, monotonic
constexpr Clock kSecond = 1'000'000'000LL;

Clock nowNanos() {
  return kavrek::testing::steadyNanos();
}

// The game, its screen read through a terminal emulator.
class Game {
 public:
  Game() : pty_(std::vector<std::string>{"--mute"}), process_(pty_.process()) {}

  // Reads output until the condition holds; false after the timeout.
  bool until(const std::function<bool()>& done, Clock timeout = 10 * kSecond) {
    const Clock end = nowNanos() + timeout;
    while (!done()) {
      if (nowNanos() >= end) return false;
      drain(2'000'000);
    }
    return true;
  }
  bool shows(const char* text) {
    return until([&] { return pty_.screen().shows(text); });
  }
  // Reads what arrives within the timeout, returning at the first bytes.
  void drain(Clock timeout) { pty_.readSome(std::chrono::nanoseconds(timeout)); }
  void write(std::string_view bytes) { pty_.write(bytes); }
  // One key for a pause: written once the game waits, and followed until it
  // has read it and waits again.
  bool press(char key) {
    const long long before = process_.bytesRead();
    write(std::string(1, key));
    return until([&] { return process_.bytesRead() > before && process_.waitingForInput(); });
  }
  std::string litres() const {
    std::string out;
    for (int c = 43; c <= 46; ++c) out += static_cast<char>(pty_.screen().glyph(13, c));
    return out;
  }
  std::string row(int r) const { return pty_.screen().rowText(r); }
  const Emulator& screen() const { return pty_.screen(); }
  Clock cpu() const { return process_.cpuNanos(); }
  std::size_t output() const { return pty_.raw().size(); }
  int finish() { return pty_.finish(std::chrono::seconds(5)); }

 private:
  PtyGame pty_;
  GameProcess process_;
};

bool fail(const char* where, Game& g) {
  std::fprintf(stderr, "stuck at %s\n", where);
  for (int r = 1; r <= 24; ++r) std::fprintf(stderr, "%s\n", g.row(r).c_str());
  return false;
}

// From the title menu to the refuelling game's empty tank.
bool toRefuelling(Game& g) {
  if (const char* stuck = kavrek::testing::playToFillingStation(g)) return fail(stuck, g);
  return g.until([&] { return g.litres() == " 0.0" && g.screen().shows("Zeit:"); }) || fail("station", g);
}

std::string litresFor(int presses) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4.1f", presses * 0.05);
  return buf;
}

std::string presses(int from, int count) {
  std::string s;
  for (int i = from; i < from + count; ++i) s += i % 2 == 0 ? 'A' : 'B';
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  std::printf("refuelling game in a pty, 80 x 25, %s --mute\n", kavrek::testing::gameBinary().c_str());

  Game g;
  const Clock t0 = nowNanos();
  if (!toRefuelling(g)) return 1;
  std::printf("title menu to the empty tank: %.2f s\n", static_cast<double>(nowNanos() - t0) / 1e9);

  // Waiting for keys: only the countdown's display changes.
  {
    g.drain(200'000'000);
    const Clock cpu0 = g.cpu();
    const std::size_t out0 = g.output();
    const Clock w0 = nowNanos();
    while (nowNanos() - w0 < static_cast<Clock>(idleSeconds * 1e9)) g.drain(50'000'000);
    const double wall = static_cast<double>(nowNanos() - w0) / 1e9;
    std::printf("no keys for %.1f s: CPU %.3f%% of one core, %.0f bytes/s to the terminal\n", wall,
                100.0 * static_cast<double>(g.cpu() - cpu0) / 1e9 / wall,
                static_cast<double>(g.output() - out0) / wall);
  }

  // Steps of 100 presses at rising rates, then 100 in one write; after
  // each step the display must show 0.05 litres per press sent so far.
  std::printf("%10s %8s %8s %9s %14s %14s\n", "presses/s", "sent", "litres", "expected", "last shown ms",
              "CPU us/press");
  int sent = 0;
  int best = 0;
  bool lost = false;
  const int rates[] = {100, 300, 1000, 3000, 10000, 30000, 100000};
  for (int rate : rates) {
    constexpr int kStep = 100;
    const std::string keys = presses(sent, kStep);
    const Clock cpu0 = g.cpu();
    const Clock start = nowNanos();
    for (int i = 0; i < kStep; ++i) {
      const Clock due = start + static_cast<Clock>(i) * kSecond / rate;
      while (nowNanos() < due) g.drain(std::min<Clock>(due - nowNanos(), 1'000'000));
      g.write(keys.substr(static_cast<std::size_t>(i), 1));
    }
    const Clock written = nowNanos();
    const double achieved = (kStep - 1) / (static_cast<double>(written - start) / 1e9);
    sent += kStep;
    const std::string expected = litresFor(sent);
    const bool ok = g.until([&] { return g.litres() == expected; }, 3 * kSecond);
    std::printf("%10.0f %8d %8s %9s %14.3f %14.1f%s\n", achieved, sent, g.litres().c_str(), expected.c_str(),
                static_cast<double>(nowNanos() - written) / 1e6,
                static_cast<double>(g.cpu() - cpu0) / 1e3 / kStep, ok ? "" : "  LOST");
    if (!ok) {
      lost = true;
      break;
    }
    best = static_cast<int>(achieved);
  }
  std::printf("highest paced rate with no press lost: %d presses/s\n", best);

  // Bursts in one write: how fast the game works off keys that wait.
  for (int n : {100, 198}) {
    if (lost) break;
    const Clock cpu0 = g.cpu();
    const Clock start = nowNanos();
    g.write(presses(sent, n));
    sent += n;
    const std::string expected = litresFor(sent);
    const bool ok = g.until([&] { return g.litres() == expected; }, 5 * kSecond);
    const double ms = static_cast<double>(nowNanos() - start) / 1e6;
    std::printf(
        "%d presses in one write: display %s (expected %s) after %.3f ms, %.0f presses/s, CPU %.1f "
        "us/press%s\n",
        n, g.litres().c_str(), expected.c_str(), ms, n / (ms / 1e3),
        static_cast<double>(g.cpu() - cpu0) / 1e3 / n, ok ? "" : "  LOST");
    lost = lost || !ok;
  }
  g.write("A");
  const bool won = g.shows("Return...");
  std::printf("press 999: %s\n", won ? "escape ending" : "no escape ending");
  if (won) {
    // The ending's wait for Enter polls the keyboard every 0.1 s.
    const Clock cpu0 = g.cpu();
    const Clock w0 = nowNanos();
    while (nowNanos() - w0 < 3 * kSecond) g.drain(50'000'000);
    std::printf("waiting at \"Return...\" for 3 s: CPU %.3f%% of one core\n",
                100.0 * static_cast<double>(g.cpu() - cpu0) / static_cast<double>(nowNanos() - w0));
    g.write("\r");
    g.shows("Tschüss");
    for (int i = 0; i < 5; ++i) g.press(' ');
    g.shows("Thanks for playing!!!");
    g.write(" ");
  }
  std::printf("exit status %d\n", g.finish());
  return won && !lost ? 0 : 1;
}
