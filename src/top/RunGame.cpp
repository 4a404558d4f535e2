// SPDX-License-Identifier: GPL-2.0-or-later
#include "top/RunGame.h"

#include "endings/EscapeEnding.h"
#include "endings/GameOverScreen.h"
#include "refuel/RefuelGame.h"
#include "shell/InfoScreen.h"
#include "shell/TitleMenu.h"
#include "story/StoryScenes.h"

namespace kavrek {

int runGame(Game& game) {
  game.console.startUp();
  Next next = Next::TitleMenu;
  // ProgramEnd can come from deep inside a screen; catching it outside the loop leaves all screens
  // at once.
  try {
    while (next != Next::Quit) {
      switch (next) {
        case Next::TitleMenu: next = runTitleMenu(game); break;
        case Next::InfoScreen: next = showInfoScreen(game); break;
        case Next::Story: next = runStory(game); break;
        case Next::GameOver: next = showGameOverScreen(game); break;
        case Next::RefuelGame: next = runRefuelGame(game); break;
        case Next::EscapeEnding: next = runEscapeEnding(game); break;
        // The loop condition stops Quit from getting here; the case only completes the switch.
        case Next::Quit: break;
      }
    }
    // Reached only through Quit: ProgramEnd jumps past it.
    game.console.show();
  } catch (const ProgramEnd&) {
  }
  game.speaker.stopSound();
  return 0;
}

int playKavrek(Platform& platform, SoundOutput& sound, bool assist, const GameText& text) {
  int status = 0;
  {
    // The block destroys these objects, last made first, before the platform they were built on is
    // shut down.
    Console console(platform);
    console.setAssist(assist);
    GameClock clock(console);
    Speaker speaker(console, sound);
    Game game(console, clock, speaker, text);
    status = runGame(game);
    sound.close();
  }
  platform.shutdown();
  return status;
}

}  // namespace kavrek
