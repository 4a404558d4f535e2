// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/OpenWindow.h"

#include "platform/vga/VgaFont.h"
#include "platform/window/WindowPlatform.h"

namespace kavrek {

std::unique_ptr<Platform> openWindow(std::string& error) {
  auto font = windowFont(error);
  if (!font) return nullptr;
  return WindowPlatform::open(*font, windowOptionsFromEnvironment(), error);
}

}  // namespace kavrek
