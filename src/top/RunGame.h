// SPDX-License-Identifier: GPL-2.0-or-later
// The loop that runs the game from screen to screen, and the whole program
// around it.
#pragma once

#include "game/Game.h"
#include "platform/Platform.h"

namespace kavrek {

// Runs screens from the title menu on until the program ends, whichever way
// it ends (Next::Quit, or ProgramEnd when the display goes away or Ctrl+C
// ends a typed line), then stops the sound. Returns the exit status (always
// 0).
int runGame(Game& game);

// The whole program on a platform and a sound output: the game, then the one
// end of it: sound stopped, the output and any recording closed, the display
// given back. `assist` turns on the refuelling race's help (off: the game as
// it always was); `text` is the language the game is played in (German, as
// it always was, unless the player chose another). Returns the exit status.
int playKavrek(Platform& platform, SoundOutput& sound, bool assist = false, const GameText& text = german());

}  // namespace kavrek
