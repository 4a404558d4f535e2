// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal front end: the game in the terminal it was started from.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace kavrek {

// Puts the terminal on stdin/stdout into raw mode and returns the platform;
// the terminal is given back as it was by shutdown(), and also on a signal
// or crash. Returns nullptr with a one-line reason in `error` on failure.
// `contrast`: the high-contrast choice (platform/Contrast.h; in 24-bit
// and 256-colour modes).
std::unique_ptr<Platform> openTerminal(std::string& error, bool contrast = false);

}  // namespace kavrek
