// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/OpenWindow.h"

#include <cstdio>

#include "platform/messages/Messages.h"
#include "platform/vga/VgaFont.h"
#include "platform/window/WindowPlatform.h"

namespace kavrek {

std::unique_ptr<Platform> openWindow(std::string& error, bool contrast) {
  std::string refused;
  auto font = windowFont(error, &refused);
  if (!font) return nullptr;
  WindowOptions options = windowOptionsFromEnvironment();
  options.contrast = contrast;
  auto window = WindowPlatform::open(*font, options, error);
  // A font the player asked for and did not get is said where it is seen:
  // in the window's title, and on the terminal the window was started from.
  if (window && !refused.empty()) {
    const std::string text =
        messages::format("KAVREK_FONT is not used: %s; the window draws with its own font", refused.c_str());
    std::fprintf(stderr, "kavrek: %s\n", text.c_str());
    window->notice(text);
  }
  return window;
}

}  // namespace kavrek
