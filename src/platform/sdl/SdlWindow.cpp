#include "platform/sdl/SdlWindow.h"

#include "platform/sdl/VgaFont.h"
#include "platform/sdl/WindowPlatform.h"

namespace kavrek {

std::unique_ptr<Platform> openWindow(std::string& error) {
  auto font = loadVgaFont(fontSearchPaths(), error);
  if (!font) return nullptr;
  return WindowPlatform::open(*font, windowOptionsFromEnvironment(), error);
}

}  // namespace kavrek
