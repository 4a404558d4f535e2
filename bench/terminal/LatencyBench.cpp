// SPDX-License-Identifier: GPL-2.0-or-later
// Key-to-screen latency through a pseudo-terminal: the time from writing a
// key's bytes to reading the changed cells back.
//  1. the terminal front end alone: a loop that waits for a key, puts it in
//     a cell and presents the screen;
//  2. the game's title menu: Down and Up in turn, until the marked item has
//     been redrawn. The menu polls once per pass of two clock ticks (about
//     0.11 s), so this is mostly the game's own pace; each key is sent at a
//     random moment of a pass, not right after the last frame.
// Usage: bench_terminal_latency [keys for part 1] [keys for part 2]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PtyGame.h"
#include "SteadyClock.h"
#include "platform/terminal/TerminalPlatform.h"

using kavrek::testing::PtyGame;
using kavrek::testing::PtyOptions;
using kavrek::testing::steadyNanos;
using namespace std::chrono_literals;

namespace {

int echoLoop() {
  std::string error;
  auto platform = kavrek::openTerminal(error);
  if (!platform) return 1;
  kavrek::Screen screen;
  platform->present(screen);
  std::vector<kavrek::KeyEvent> events;
  for (;;) {
    events.clear();
    platform->wait(kavrek::kForever, events);
    for (const kavrek::KeyEvent& e : events) {
      if (e.code == "q") {
        platform->shutdown();
        return 0;
      }
      if (e.code.size() == 1) screen.at(1, 1).ch = static_cast<std::uint8_t>(e.code[0]);
    }
    platform->present(screen);
  }
}

void report(const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
  };
  std::printf("%-34s keys %4zu   median %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what, ms.size(), at(0.5),
              at(0.99), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int echoKeys = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int menuKeys = argc > 2 ? std::atoi(argv[2]) : 1000;

  {
    // Bytes only: the figures must not include an emulator's time.
    PtyGame echo(echoLoop, PtyOptions{"xterm-256color", nullptr, false});
    echo.waitForBytes("\x1b[?25l", 0, 5s);  // the first frame is complete
    echo.readFor(200ms);
    std::vector<double> ms;
    for (int i = 0; i < echoKeys; ++i) {
      const char key = i % 2 ? 'b' : 'a';
      const std::size_t from = echo.raw().size();
      const long long t0 = steadyNanos();
      echo.write(std::string(1, key));
      if (!echo.waitForBytes(std::string(1, key), from, 2s)) break;
      ms.push_back(static_cast<double>(steadyNanos() - t0) / 1e6);
    }
    echo.write("q");
    echo.finish(2s);
    report("front end (wait, present, write)", ms);
  }

  {
    PtyGame game({"--mute"}, PtyOptions{"xterm-256color", nullptr, false});
    if (!game.waitForBytes("Beenden", 0, 5s)) return 1;
    game.readFor(300ms);
    std::vector<double> ms;
    std::mt19937 rng(1);
    for (int i = 0; i < menuKeys; ++i) {
      const bool down = i % 2 == 0;
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 110'000));
      const std::size_t from = game.raw().size();
      const long long t0 = steadyNanos();
      game.write(down ? "\x1b[B" : "\x1b[A");
      if (!game.waitForBytes(down ? "-- Info --" : "-- Start --", from, 2s)) break;
      ms.push_back(static_cast<double>(steadyNanos() - t0) / 1e6);
    }
    if (menuKeys % 2) game.write("\x1b[A");
    game.write("\x1b[B\x1b[B\r");
    const int status = game.finish(5s);
    report("game title menu (Down/Up)", ms);
    std::printf("game exit status %d\n", status);
  }
  return 0;
}
