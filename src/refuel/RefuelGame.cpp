#include "refuel/RefuelGame.h"

namespace kavrek {

// Placeholder until the refuelling game lands.
Next runRefuelGame(Game& game) { game.console.endProgram(); }

}  // namespace kavrek
