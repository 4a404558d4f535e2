// SPDX-License-Identifier: GPL-2.0-or-later
#include "story/StoryScenes.h"

#include "platform/Cp437.h"
#include "story/CarPuzzle.h"
#include "story/Scenes.h"

namespace kavrek {

namespace {

void drawBody(Game& game, const Scene& s, const SceneText& text) {
  Console& con = game.console;
  con.clearScreen();
  con.nameScreen(sceneName(s.id));
  if (s.setsUp) {
    con.showCursor(3, 5);
    con.setColours(7);
  }
  for (std::string_view line : text.body) con.printLine(line);
}

// The screen the reply leads to; the same screen again for any other reply.
SceneId answer(const Scene& s, const std::string& reply) {
  for (const Answer& a : s.answers) {
    if (reply == a.reply) return a.next;
  }
  return s.id;
}

}  // namespace

Next runStory(Game& game) {
  SceneId id = SceneId::Opening;
  for (;;) {
    const Scene& s = scene(id);
    if (s.ending == Scene::Ending::Puzzle) {
      id = runCarPuzzle(game);
      continue;
    }
    const SceneText& text = sceneText(game.text, id);
    drawBody(game, s, text);
    if (s.ending == Scene::Ending::Question) {
      id = answer(s, game.console.readLine(text.prompt, true));
      continue;
    }
    // A key that ends a wait stays in the keyboard buffer: it reaches the
    // next prompt as if typed there.
    for (int i = 0; i < s.waits; ++i) game.clock.pause(0);
    switch (s.ending) {
      case Scene::Ending::GameOver: return Next::GameOver;
      case Scene::Ending::RefuelGame: game.console.clearScreen(); return Next::RefuelGame;
      default: id = s.next; break;
    }
  }
}

}  // namespace kavrek
