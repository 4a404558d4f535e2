// SPDX-License-Identifier: GPL-2.0-or-later
// The window's cost: the time to open it with its first frame, memory and
// threads once open, CPU and wake-ups of the game's thread while the game
// waits (title menu, a blinking line, the blinking cursor, a still screen)
// and the time of a full redraw.
// Run it in an X server, e.g. bench/window/run.sh build/bench/window/bench_window
// Usage: bench_window [SECONDS [renderer|direct]]
//   SECONDS per scenario (default 10); the second argument forces SDL's
//   renderer or the direct drawing into the window's pixels (default: as
//   the window chooses).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "game/Game.h"
#include "platform/sim/SimPlatform.h"
#include "platform/vga/VgaRender.h"
#include "platform/window/WindowPlatform.h"
#include "shell/TitleMenu.h"

namespace {

using namespace kavrek;
using Clock = std::chrono::steady_clock;

// Voluntary context switches of the calling thread: its wake-ups.
long wakeUps() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

long statusField(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, n) == 0) value = std::atol(line + n);
  }
  std::fclose(f);
  return value;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void pushKey(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// Runs `scenario` while another thread ends it after `seconds` with `finish`;
// prints the process's CPU time per wall second and the frames drawn.
template <typename Scenario, typename Finish>
void measure(const char* name, WindowPlatform& window, double seconds, Scenario scenario, Finish finish) {
  const long frames0 = window.frames();
  const long wakes0 = wakeUps();
  const long waitWakes0 = window.wakeUps();
  const double cpu0 = cpuSeconds();
  const auto wall0 = Clock::now();
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    finish();
  });
  scenario();
  ender.join();
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  const double cpu = cpuSeconds() - cpu0;
  const long wakes = wakeUps() - wakes0;
  // The thread's context switches count each frame's round trip to the X
  // server as well; the window's own count is the waits that woke.
  std::printf(
      "%-34s %6.2f %% of a core  (%.3f s CPU in %.1f s, %.1f frames/s, %.1f wake-ups/s of its waits, %.1f "
      "context switches/s)\n",
      name, 100.0 * cpu / wall, cpu, wall, static_cast<double>(window.frames() - frames0) / wall,
      static_cast<double>(window.wakeUps() - waitWakes0) / wall, static_cast<double>(wakes) / wall);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  std::string error;
  auto font = windowFont(error);
  if (!font) {
    std::fprintf(stderr, "bench_window: %s\n", error.c_str());
    return 1;
  }
  WindowOptions options = windowOptionsFromEnvironment();
  options.scale = 2;
  if (argc > 2) {
    const std::string how = argv[2];
    options.drawing = how == "renderer" ? WindowOptions::Drawing::Renderer
                      : how == "direct" ? WindowOptions::Drawing::Direct
                                        : WindowOptions::Drawing::Automatic;
  }
  const auto open0 = Clock::now();
  auto window = WindowPlatform::open(*font, options, error);
  const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - open0).count();
  if (!window) {
    std::fprintf(stderr, "bench_window: %s\n", error.c_str());
    return 1;
  }
  std::printf("window open with its first frame in %.1f ms; then %ld kB peak resident, %ld threads\n", openMs,
              statusField("VmHWM:"), statusField("Threads:"));
  SDL_RendererInfo info{};
  if (SDL_GetRenderer(window->sdlWindow())) SDL_GetRendererInfo(SDL_GetRenderer(window->sdlWindow()), &info);
  std::printf("drawing %s, video %s, picture %dx%d pixels\n",
              SDL_GetRenderer(window->sdlWindow()) ? info.name : "direct to the window's pixels",
              SDL_GetCurrentVideoDriver(), window->pictureRect().w, window->pictureRect().h);

  SimPlatform soundSink;
  Console con{*window};
  GameClock clock{con};
  Speaker speaker{con, soundSink};
  Game game{con, clock, speaker};

  // Let the window settle (its first events) before measuring.
  con.waitForKeyDown(window->now() + 300 * kMillis);

  measure(
      "title menu (flashing title word)", *window, seconds,
      [&] {
        try {
          runTitleMenu(game);
        } catch (const ProgramEnd&) {
        }
      },
      [] {
        pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
        pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
        pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
      });

  auto shiftEnds = [] { pushKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT); };
  con.setColours(7, 0);
  con.clearScreen();
  con.hideCursor();
  con.moveCursor(20, 30);
  con.setColours(16 + 15, 0);
  con.printLine("Auf Wiedersehen!");
  measure(
      "pause 0 with a blinking line", *window, seconds, [&] { clock.pause(0); }, shiftEnds);

  con.setColours(7, 0);
  con.clearScreen();
  con.printLine("Was tun Sie? ");
  con.showCursor(3, 5);
  measure(
      "pause 0 with the blinking cursor", *window, seconds, [&] { clock.pause(0); }, shiftEnds);

  con.hideCursor();
  measure(
      "pause 0 on a still screen", *window, seconds, [&] { clock.pause(0); }, shiftEnds);

  // Full redraws: every cell changes.
  Screen full;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      full.at(r, c) = Cell{static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r + c)};
    }
  }
  constexpr int kRounds = 200;
  auto t0 = Clock::now();
  std::size_t sink = 0;
  for (int i = 0; i < kRounds; ++i)
    sink += vga::render(full, *font, vga::Phases{})[static_cast<std::size_t>(i)];
  const double renderMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kRounds;
  window->present(full);
  t0 = Clock::now();
  for (int i = 0; i < kRounds; ++i) window->redrawAll();
  const double redrawMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kRounds;
  std::printf("full picture, pure render          %6.3f ms\n", renderMs);
  std::printf("full redraw in the window           %6.3f ms  (render, scale, upload, present)\n", redrawMs);
  window->shutdown();
  return sink == 1 ? 1 : 0;
}
