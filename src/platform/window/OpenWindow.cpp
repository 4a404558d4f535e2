// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/OpenWindow.h"

#include <cstdio>

#include "platform/vga/VgaFont.h"
#include "platform/window/WindowPlatform.h"

namespace kavrek {

std::unique_ptr<Platform> openWindow(std::string& error) {
  std::string refused;
  auto font = windowFont(error, &refused);
  if (!font) return nullptr;
  auto window = WindowPlatform::open(*font, windowOptionsFromEnvironment(), error);
  // A font the player asked for and did not get is said where it is seen:
  // in the window's title, and on the terminal the window was started from.
  if (window && !refused.empty()) {
    std::fprintf(stderr, "kavrek: %s\n", refused.c_str());
    window->notice(refused);
  }
  return window;
}

}  // namespace kavrek
