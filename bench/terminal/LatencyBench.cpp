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

#include "PtyChild.h"
#include "platform/terminal/TerminalPlatform.h"

using namespace kavrek::bench;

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
    PtyChild echo = PtyChild::run(echoLoop);
    std::string out;
    echo.readUntil(out, "\x1b[?25l", 5'000'000'000LL);  // the first frame is complete
    echo.readFor(out, 200'000'000);
    std::vector<double> ms;
    for (int i = 0; i < echoKeys; ++i) {
      const char key = i % 2 ? 'b' : 'a';
      const std::size_t from = out.size();
      const Clock t0 = nowNanos();
      echo.write(std::string(1, key));
      if (!echo.readUntil(out, std::string(1, key), 2'000'000'000LL, from)) break;
      ms.push_back(static_cast<double>(nowNanos() - t0) / 1e6);
    }
    echo.write("q");
    echo.finish(2'000'000'000LL);
    report("front end (wait, present, write)", ms);
  }

  {
    PtyChild game = PtyChild::exec(KAVREK_BINARY, {"--mute"});
    std::string out;
    if (!game.readUntil(out, "Beenden", 5'000'000'000LL)) return 1;
    game.readFor(out, 300'000'000);
    std::vector<double> ms;
    std::mt19937 rng(1);
    for (int i = 0; i < menuKeys; ++i) {
      const bool down = i % 2 == 0;
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 110'000));
      const std::size_t from = out.size();
      const Clock t0 = nowNanos();
      game.write(down ? "\x1b[B" : "\x1b[A");
      if (!game.readUntil(out, down ? "-- Info --" : "-- Start --", 2'000'000'000LL, from)) break;
      ms.push_back(static_cast<double>(nowNanos() - t0) / 1e6);
    }
    if (menuKeys % 2) game.write("\x1b[A");
    game.write("\x1b[B\x1b[B\r");
    const int status = game.finish(5'000'000'000LL);
    report("game title menu (Down/Up)", ms);
    std::printf("game exit status %d\n", status);
  }
  return 0;
}
