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

// Rows 1-9 of the ending screen and rows 10-17 of the credits.
const std::array<std::string_view, 9>& escapeEndingLines();
const std::array<std::string_view, 8>& creditLines();

}  // namespace kavrek
