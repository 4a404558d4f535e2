// SPDX-License-Identifier: GPL-2.0-or-later
// The Info screen: a few words about the game, then back to the menu.
#pragma once

#include <array>

#include "game/Game.h"

namespace kavrek {

// Rows 3 to 14, green (UTF-8 in the source).
Next showInfoScreen(Game& game);

}  // namespace kavrek
