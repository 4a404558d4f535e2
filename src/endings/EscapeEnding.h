// The escape ending and the credits. Ends the program.
#pragma once

#include "shell/Game.h"

namespace kavrek {

// Never returns normally: it ends the program.
Next runEscapeEnding(Game& game);

}  // namespace kavrek
