// SPDX-License-Identifier: GPL-2.0-or-later
// The window front end: the game in an SDL2 window that looks like the
// original machine's 80 x 25 text screen.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace kavrek {

// Returns nullptr with a one-line reason in `error` when no window can be
// opened (no display).
// `contrast`: the high-contrast choice (platform/Contrast.h).
std::unique_ptr<Platform> openWindow(std::string& error, bool contrast = false);

}  // namespace kavrek
