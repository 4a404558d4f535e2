// SPDX-License-Identifier: GPL-2.0-or-later
// The chase: the story's screens from the first one to the filling station.
#pragma once

#include "game/Game.h"

namespace kavrek {

// Runs the story from its first screen. Returns Next::GameOver when the
// player loses, Next::RefuelGame on reaching the filling station.
Next runStory(Game& game);

}  // namespace kavrek
