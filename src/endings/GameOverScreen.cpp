// SPDX-License-Identifier: GPL-2.0-or-later
#include "endings/GameOverScreen.h"

#include <array>
#include <string_view>

namespace kavrek {

namespace {

// The three tunes, each one or two music strings played in order.
const std::array<std::array<std::string_view, 2>, 3> kTunes = {{
    {"MFt120o1<l16dfa>dfa>dfa>dfa>l16>dfa>dfa>dfa<<<<<d1", ""},
    {"mbl24o2ddddaaaaaggggaaddfffdddddddddddddadddd", "l32o2ddddaaaaaggggaaddffffffddddd<d8"},
    {"o5l24c<bagfedc", ""},
}};

}  // namespace

int pickGameOverTune(GameClock& clock) {
  clock.reseed(clock.clock());
  return static_cast<int>(GameClock::floor(3.0f * clock.random())) + 1;
}

Next showGameOverScreen(Game& game) {
  Console& con = game.console;
  con.clearScreen();
  con.nameScreen("GameOver");
  con.printLineIn("en", game.text.endings.gameOver);
  con.printLine("");
  con.printLine("");
  con.printLine(game.text.endings.notMadeIt);

  const int tune = pickGameOverTune(game.clock);
  // The title menu flashes its title word from this value.
  game.flashPhase = tune;
  for (std::string_view music : kTunes[static_cast<std::size_t>(tune - 1)]) {
    if (!music.empty()) game.speaker.playMusic(music);
  }

  game.clock.pause(0);
  return Next::TitleMenu;
}

}  // namespace kavrek
