#include "endings/GameOverScreen.h"

namespace kavrek {

// Placeholder until the tunes land.
Next showGameOverScreen(Game& game) {
  game.console.clearScreen();
  game.console.printLine("Game Over!");
  game.clock.pause(0);
  return Next::TitleMenu;
}

}  // namespace kavrek
