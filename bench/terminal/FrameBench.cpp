// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes per frame, in process: the game's title menu and Info screen run on
// the simulated platform, and every frame it presents is rendered against
// the one before, in each colour mode, with the terminal's colours carried
// from frame to frame as the front end does (and, for comparison, with them
// forgotten at each frame).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/sim/ScreenLog.h"
#include "platform/sim/SimPlatform.h"
#include "platform/terminal/Renderer.h"
#include "refuel/StationPicture.h"
#include "top/RunGame.h"

using namespace kavrek;

namespace {

int changedCells(const Screen& a, const Screen& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.cells.size(); ++i) n += a.cells[i] == b.cells[i] ? 0 : 1;
  return n;
}

}  // namespace

int main() {
  SimPlatform sim;
  ScreenLog rec(sim);
  Console con(rec);
  GameClock clock(con);
  Speaker speaker(con, sim);
  Game game{con, clock, speaker};
  // Two seconds at the menu, Down, Info and back with a blank, then Beenden.
  const std::vector<std::pair<Nanos, std::string>> script = {
      {2 * kSecond, keys::kDown}, {3 * kSecond, keys::kEnter},   {4 * kSecond, " "},
      {5 * kSecond, keys::kDown}, {5200 * kMillis, keys::kDown}, {5400 * kMillis, keys::kEnter}};
  const Nanos start = sim.now();
  for (const auto& [at, key] : script) sim.keyAt(start + at, key);
  runGame(game);
  std::printf("%zu frames presented by the title menu and the Info screen\n\n", rec.screens.size());

  const std::pair<const char*, term::ColourMode> modes[] = {{"24-bit", term::ColourMode::TrueColour},
                                                            {"256", term::ColourMode::Palette256},
                                                            {"16", term::ColourMode::Ansi16}};
  std::printf("%-48s %10s %10s %10s\n", "bytes per frame (mean over frames of a kind)", modes[0].first,
              modes[1].first, modes[2].first);
  // Kind of frame by the number of cells that changed.
  std::map<std::string, std::vector<double>> sums;
  std::map<std::string, int> counts;
  std::vector<term::TerminalColours> kept(3);
  for (int m = 0; m < 3; ++m) {
    term::renderFrame(nullptr, true, rec.screens[0], true, {modes[m].second},
                      &kept[static_cast<std::size_t>(m)]);
  }
  for (std::size_t i = 1; i < rec.screens.size(); ++i) {
    const int cells = changedCells(rec.screens[i - 1], rec.screens[i]);
    std::string kind = cells == 0 ? "unchanged frame" : "changed frame, " + std::to_string(cells) + " cells";
    if (cells == 6) kind = "title word flashes (6 cells)";
    auto& s = sums[kind];
    s.resize(3);
    for (int m = 0; m < 3; ++m) {
      s[static_cast<std::size_t>(m)] +=
          static_cast<double>(term::renderFrame(&rec.screens[i - 1], true, rec.screens[i], true,
                                                {modes[m].second}, &kept[static_cast<std::size_t>(m)])
                                  .size());
    }
    ++counts[kind];
  }
  for (const auto& [kind, s] : sums) {
    const double n = counts[kind];
    std::printf("%-42s x%-4d %10.1f %10.1f %10.1f\n", kind.c_str(), counts[kind], s[0] / n, s[1] / n,
                s[2] / n);
  }
  const Screen& title = rec.screens[5];
  std::printf("%-48s", "full redraw of the title menu");
  for (const auto& m : modes)
    std::printf(" %10zu", term::renderFrame(nullptr, true, title, true, {m.second}).size());
  std::printf("\n");

  // A line of 40 blinking characters changing phase.
  Screen blink = title;
  for (int c = 20; c < 60; ++c) blink.at(22, c) = Cell{'x', makeAttr(15, 0, true)};
  std::printf("%-48s", "blink phase change, 40 blinking cells");
  for (const auto& m : modes)
    std::printf(" %10zu", term::renderFrame(&blink, true, blink, false, {m.second}).size());
  std::printf("\n");

  // The filling station with its litres display going from 12.3 to 12.4
  // (one press), and a countdown step from 64.9 to 64.8 beside it.
  {
    SimPlatform stationSim;
    Console station(stationSim);
    station.clearScreen();
    drawStation(station);
    const auto litres = [&](float v) {
      station.moveCursor(13, 43);
      station.setColours(0, 15);
      station.printWithTemplate("##.#", v, true);
      return station.screen();
    };
    const auto countdown = [&](float v) {
      station.moveCursor(5, 70);
      station.setColours(15, 0);
      station.printWithTemplate("Zeit: ###.#", v, false);
      return station.screen();
    };
    countdown(64.9f);
    const Screen before = litres(12.3f);
    const Screen onePress = litres(12.4f);
    const Screen oneTick = countdown(64.8f);
    const Screen nextTick = countdown(64.7f);
    std::printf("%-48s", "one press: litres 12.3 -> 12.4");
    for (const auto& m : modes)
      std::printf(" %10zu", term::renderFrame(&before, true, onePress, true, {m.second}).size());
    std::printf("\n%-48s", "one countdown tick after a press: 64.9 -> 64.8");
    for (const auto& m : modes)
      std::printf(" %10zu", term::renderFrame(&onePress, true, oneTick, true, {m.second}).size());
    // Tick after tick while no key is pressed: the terminal still holds the
    // countdown's colours from the tick before, unless they are forgotten.
    for (const bool keep : {false, true}) {
      std::printf("\n%-48s", keep ? "countdown tick after tick, colours kept"
                                  : "countdown tick after tick, colours forgotten");
      for (const auto& m : modes) {
        term::TerminalColours colours;
        term::renderFrame(&onePress, true, oneTick, true, {m.second}, &colours);
        std::printf(
            " %10zu",
            term::renderFrame(&oneTick, true, nextTick, true, {m.second}, keep ? &colours : nullptr).size());
      }
    }
    std::printf("\n%-48s", "full redraw of the filling station");
    for (const auto& m : modes)
      std::printf(" %10zu", term::renderFrame(nullptr, true, oneTick, true, {m.second}).size());
    std::printf("\n");
  }
  return 0;
}
