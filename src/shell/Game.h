// SPDX-License-Identifier: GPL-2.0-or-later
// What every screen of the game works with: the console, clock and speaker
// services, and the few program-wide values that live for the whole run.
#pragma once

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "refuel/RefuelState.h"

namespace kavrek {

// Where control goes next. Each screen returns one of these to the loop in
// runGame(); screens never call each other, so nothing builds up however
// often the player loses and starts again.
// Quit: the program ends here (Beenden, and the escape ending's last key).
enum class Next { TitleMenu, InfoScreen, Story, GameOver, RefuelGame, EscapeEnding, Quit };

// The context of one run: the services, wired together (the console beeps
// through the speaker), and the program-wide values.
struct Game {
  Game(Console& c, GameClock& k, Speaker& s) : console(c), clock(k), speaker(s) {
    console.attachSpeaker(&speaker);
  }
  ~Game() { console.attachSpeaker(nullptr); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Console& console;
  GameClock& clock;
  Speaker& speaker;
  int flashPhase = 0;
  RefuelState refuel{};
};

// Runs screens from the title menu on until the program ends, whichever way
// it ends (Next::Quit, or ProgramEnd from deep inside), then stops the sound.
// Returns the exit status (always 0).
int runGame(Game& game);

// The whole program on a platform and a sound output: the game, then the one
// end of it: sound stopped, the output and any recording closed, the display
// given back. `assist` turns on the refuelling race's help (off: the game as
// it always was). Returns the exit status.
int playKavrek(Platform& platform, SoundOutput& sound, bool assist = false);

}  // namespace kavrek
