// SPDX-License-Identifier: GPL-2.0-or-later
// The game-over screen: the loss announced, one of three tunes, back to the menu.
#pragma once

#include "game/Game.h"

namespace kavrek {

// Returns Next::TitleMenu, with the tune number in game.flashPhase.
Next showGameOverScreen(Game& game);

// The tune the game-over screen plays, 1-3: the random numbers reseeded from
// the clock's reading, then one draw.
int pickGameOverTune(GameClock& clock);

}  // namespace kavrek
