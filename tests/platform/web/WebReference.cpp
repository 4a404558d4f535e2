// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests compare the page with, made natively from the same
// game on the simulated platform:
//   web_reference title FILE   every distinct picture of the title menu's
//                              first seconds (its flashing word, both blink
//                              phases), drawn by vga::render, as 720 x 400
//                              RGB frames one after another in FILE
//   web_reference tunes        the game-over tunes as the speaker plays
//                              them: per tune, [frequency, units] for each
//                              stretch of one frequency (JSON)
//   web_reference render RATE  the speaker's samples as the native
//                              synthesiser renders them at RATE Hz for the
//                              sound segments on standard input (one
//                              "frequency samples" pair a line), then 256
//                              samples more for the last fade: one sample
//                              a line
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "endings/GameOverScreen.h"
#include "game/Game.h"
#include "platform/KeyCodes.h"
#include "platform/sim/ScreenLog.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sound/SoundSynth.h"
#include "platform/vga/VgaFont.h"
#include "platform/vga/VgaRender.h"
#include "shell/TitleMenu.h"

namespace kavrek {
namespace {

int title(const char* path) {
  std::string error;
  auto font = builtinVgaFont(error);
  if (!font) {
    std::fprintf(stderr, "web_reference: %s\n", error.c_str());
    return 1;
  }
  SimPlatform sim;
  ScreenLog rec(sim, ScreenLog::Keep::kChanges);
  Console con(rec);
  GameClock clock(con);
  Speaker speaker(con, sim);
  Game game(con, clock, speaker);
  // Ten seconds of the menu, then Beenden.
  sim.keyAt(sim.now() + 10 * kSecond, keys::kDown);
  sim.press(keys::kDown);
  sim.press(keys::kEnter);
  if (runTitleMenu(game) != Next::Quit) return 1;

  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  std::set<std::vector<std::uint8_t>> seen;
  for (const Screen& s : rec.screens) {
    // The menu's own screens only, not the last one that says goodbye.
    if (s.rowText(16).find("Beenden") == std::string::npos) continue;
    for (bool text : {true, false}) {
      for (bool cursor : {true, false}) {
        const auto px = vga::render(s, *font, vga::Phases{text, cursor});
        std::vector<std::uint8_t> rgb;
        rgb.reserve(px.size() * 3);
        for (std::uint32_t p : px) {
          rgb.push_back(static_cast<std::uint8_t>(p >> 16));
          rgb.push_back(static_cast<std::uint8_t>(p >> 8));
          rgb.push_back(static_cast<std::uint8_t>(p));
        }
        if (seen.insert(rgb).second) std::fwrite(rgb.data(), 1, rgb.size(), out);
      }
    }
  }
  std::fclose(out);
  std::printf("%zu\n", seen.size());
  return 0;
}

// A time of day at which the game-over screen picks `tune`.
Nanos startForTune(int tune) {
  for (Nanos t = 12 * 3600 * kSecond;; t += kSecond / 10) {
    SimPlatform sim(t);
    Console con(sim);
    GameClock clock(con);
    if (pickGameOverTune(clock) == tune) return t;
  }
}

int tunes() {
  std::printf("{");
  for (int tune = 1; tune <= 3; ++tune) {
    SimPlatform sim(startForTune(tune));
    Console con(sim);
    GameClock clock(con);
    Speaker speaker(con, sim);
    Game game(con, clock, speaker);
    con.showCursor(3, 5);
    con.setColours(7);
    sim.pressShift(30 * kSecond);
    showGameOverScreen(game);
    if (game.flashPhase != tune) return 1;
    const auto& log = sim.toneLog();
    std::printf("%s\"%d\": [", tune > 1 ? ", " : "", tune);
    for (std::size_t i = 0; i + 1 < log.size(); ++i) {
      const auto units = unitAt(log[i + 1].at) - unitAt(log[i].at);
      std::printf("%s[%d, %lld]", i ? ", " : "", log[i].frequency, static_cast<long long>(units));
    }
    std::printf("]");
  }
  std::printf("}\n");
  return 0;
}

int render(int rate) {
  SquareSynth synth(rate);
  std::vector<std::int16_t> buf;
  long frequency = 0;
  long samples = 0;
  auto put = [&](int f, long n) {
    buf.resize(static_cast<std::size_t>(n));
    synth.render(f, buf.data(), buf.size());
    for (const std::int16_t v : buf) std::printf("%d\n", v);
  };
  while (std::scanf("%ld %ld", &frequency, &samples) == 2) {
    if (samples < 0 || samples > 100'000'000) return 1;
    put(static_cast<int>(frequency), samples);
  }
  put(0, 256);
  return 0;
}

}  // namespace
}  // namespace kavrek

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "title" && argc == 3) return kavrek::title(argv[2]);
  if (mode == "tunes" && argc == 2) return kavrek::tunes();
  if (mode == "render" && argc == 3) return kavrek::render(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: web_reference title FILE | web_reference tunes | web_reference render RATE\n");
  return 2;
}
