// SPDX-License-Identifier: GPL-2.0-or-later
// The escape ending and the credits. Ends the program.
#pragma once

#include <array>
#include <string>

#include "game/Game.h"

namespace kavrek {

// Never returns normally: it ends the program. Sets no colours of its own
// before the farewell line, so it shows in the colours the refuelling game
// left.
Next runEscapeEnding(Game& game);

}  // namespace kavrek
