// SPDX-License-Identifier: GPL-2.0-or-later
// The story's screens as one table: how each screen ends, either with a
// question (its answers) or a continuation (key waits and where the story
// goes next). Each screen's lines and prompt are its language's (sceneText).
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "texts/GameText.h"

namespace kavrek {

enum class SceneId {
  // the way through
  Opening,
  SideStreet,
  Roadblock,
  Braking,
  OtherCarriageway,
  CarPuzzle,
  PuzzleSolved,
  StolenCar,
  TyreShot,
  RearMirror,
  WhoIsIt,
  OldLadyRescue,
  NearMiss,
  Bear,
  OldLadyObjects,
  BearAnswers,
  FillingStation,
  // the losing screens
  Surrender,
  RunToStation,
  ClingToRearBar,
  RamRoadblock,
  AskAboutFlight,
  CrawlOn,
  StraightOnShot,
  OldLadyDeadEnd,
  WrongCar,
  ExitDeadEnd,
};

struct Answer {
  std::string_view reply;
  SceneId next;
};

struct Scene {
  enum class Ending {
    Question,    // the prompt, then the answers; any other reply shows the screen again
    Continue,    // `waits` key waits, then `next`
    GameOver,    // `waits` key waits, then the game-over screen
    RefuelGame,  // `waits` key waits, a cleared screen, then the refuelling game
    Puzzle,      // the seven-car puzzle draws this screen itself
  };

  SceneId id;
  Ending ending;
  std::initializer_list<Answer> answers = {};
  int waits = 0;
  SceneId next = SceneId::Opening;
  // The story's first screen also sets up the colour and the cursor, every
  // time it is drawn.
  bool setsUp = false;
};

// The screen's name as the game tells it to its front ends (its id's name).
std::string_view sceneName(SceneId id);
// The screen with the given id.
const Scene& scene(SceneId id);
// The screen's lines and prompt in the given language, in code page 437,
// each line printed on a row of its own ("" is a blank line). The puzzle's
// screen draws its own: it has none here.
const SceneText& sceneText(const GameText& text, SceneId id);
// Every screen, in the order of SceneId.
std::span<const Scene> allScenes();

}  // namespace kavrek
