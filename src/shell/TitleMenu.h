// SPDX-License-Identifier: GPL-2.0-or-later
// The title screen: the letter-art banner, the flashing title word and the
// three-item menu (Start, Info, Beenden).
#pragma once

#include <array>
#include <string>

#include "game/Game.h"

namespace kavrek {

// The banner: 8 lines of exactly 44 characters.
extern const std::array<const char*, 8> kBanner;

// Draws the menu, runs its passes every 0.1 s until Enter and dispatches.
Next runTitleMenu(Game& game);

}  // namespace kavrek
