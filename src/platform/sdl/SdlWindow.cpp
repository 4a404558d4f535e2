#include "platform/sdl/SdlWindow.h"

namespace kavrek {

std::unique_ptr<Platform> openWindow(std::string& error) {
  error = "the window front end is not built yet";
  return nullptr;
}

}  // namespace kavrek
