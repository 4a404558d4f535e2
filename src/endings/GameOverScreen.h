// SPDX-License-Identifier: GPL-2.0-or-later
// The game-over screen: the loss announced, one of three tunes, back to the menu.
#pragma once

#include "shell/Game.h"

namespace kavrek {

// Returns Next::TitleMenu, with the tune number in game.flashPhase.
Next showGameOverScreen(Game& game);

}  // namespace kavrek
