#include "platform/terminal/TerminalPlatform.h"

namespace kavrek {

std::unique_ptr<Platform> openTerminal(std::string& error) {
  error = "the terminal front end is not built yet";
  return nullptr;
}

}  // namespace kavrek
