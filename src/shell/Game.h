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
enum class Next { TitleMenu, InfoScreen, Story, GameOver, RefuelGame, EscapeEnding };

struct Game {
  Console& console;
  GameClock& clock;
  Speaker& speaker;
  int flashPhase = 0;
  RefuelState refuel{};
};

// Runs screens from the title menu on until the program ends. Returns the
// exit status (always 0), after the sound has been stopped.
int runGame(Game& game);

}  // namespace kavrek
