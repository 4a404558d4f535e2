#include "story/StoryScenes.h"

namespace kavrek {

// Placeholder until the scene table lands: the story's first screen set-up.
Next runStory(Game& game) {
  game.console.clearScreen();
  game.console.showCursor(3, 5);
  game.console.setColours(7);
  game.clock.pause(0);
  return Next::GameOver;
}

}  // namespace kavrek
