// SPDX-License-Identifier: GPL-2.0-or-later
// Where the build put the game.
#pragma once

#include <string>

namespace kavrek::testing {

// The built game (set by the build).
std::string gameBinary();

}  // namespace kavrek::testing
