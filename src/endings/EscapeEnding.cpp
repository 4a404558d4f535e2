#include "endings/EscapeEnding.h"

namespace kavrek {

// Placeholder until the ending lands.
Next runEscapeEnding(Game& game) { game.console.endProgram(); }

}  // namespace kavrek
