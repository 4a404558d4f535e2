/*
 * Opens the window front end with its font and environment options, or returns null when no font
 * is available.
 */
#include "platform/sdl/SdlWindow.h"

#include "platform/sdl/VgaFont.h"
#include "platform/sdl/WindowPlatform.h"

namespace kavrek {

std::unique_ptr<Platform> openWindow(std::string& error) {
  auto font = windowFont(error);
  if (!font) return nullptr;
  return WindowPlatform::open(*font, windowOptionsFromEnvironment(), error);
}

}  // namespace kavrek
