// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling game: press A and B alternately until the tank holds enough.
#pragma once

#include "shell/Game.h"

namespace kavrek {

// Never comes back to the story: returns Next::EscapeEnding on success; Esc
// and the time-out end the program.
Next runRefuelGame(Game& game);

}  // namespace kavrek
