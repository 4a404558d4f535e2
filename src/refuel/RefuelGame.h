// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling game: press A and B alternately until the tank holds enough.
#pragma once

#include "game/Game.h"

namespace kavrek {

// Never comes back to the story: returns Next::EscapeEnding on success, and
// Next::Quit when the player gives up with Esc or the time runs out (after
// the police sequence): both end the program.
Next runRefuelGame(Game& game);

}  // namespace kavrek
