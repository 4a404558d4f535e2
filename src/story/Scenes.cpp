// SPDX-License-Identifier: GPL-2.0-or-later
#include "story/Scenes.h"

#include <array>

#include "platform/Cp437.h"
#include "texts/GameText.h"

namespace kavrek {

namespace {

using E = Scene::Ending;
using S = SceneId;

// The story's shape, the same in every language: how each screen ends and
// where its answers lead. Its words are the language's (texts/).
// clang-format off
const std::array<Scene, 27> kScenes = {{
    // --- the way through ----------------------------------------------------
    {.id = S::Opening,
     .ending = E::Question,
     .answers = {{"1"_cp, S::Surrender}, {"2"_cp, S::RunToStation}, {"3"_cp, S::SideStreet}},
     .setsUp = true},

    {.id = S::SideStreet,
     .ending = E::Question,
     .answers = {{"1"_cp, S::Roadblock}, {"2"_cp, S::ClingToRearBar}, {"3"_cp, S::Surrender}}},

    {.id = S::Roadblock,
     .ending = E::Question,
     .answers = {{"1"_cp, S::RamRoadblock},
                 {"2"_cp, S::Braking},
                 {"3"_cp, S::AskAboutFlight},
                 {"4"_cp, S::OtherCarriageway}}},

    {.id = S::Braking,
     .ending = E::Question,
     .answers = {{"1"_cp, S::Surrender}, {"2"_cp, S::CarPuzzle}, {"3"_cp, S::CrawlOn}}},

    {.id = S::OtherCarriageway,
     .ending = E::Question,
     .answers = {{"1"_cp, S::StraightOnShot}, {"2"_cp, S::OldLadyDeadEnd}}},

    {.id = S::CarPuzzle, .ending = E::Puzzle},

    {.id = S::PuzzleSolved,
     .ending = E::Continue,
     .waits = 1,
     .next = S::StolenCar},

    {.id = S::StolenCar,
     .ending = E::Question,
     .answers = {{"1"_cp, S::TyreShot}, {"2"_cp, S::ExitDeadEnd}}},

    {.id = S::TyreShot,
     .ending = E::Continue,
     .waits = 2,
     .next = S::RearMirror},

    {.id = S::RearMirror,
     .ending = E::Continue,
     .waits = 2,
     .next = S::WhoIsIt},

    {.id = S::WhoIsIt, .ending = E::Continue, .waits = 2, .next = S::OldLadyRescue},

    {.id = S::OldLadyRescue,
     .ending = E::Continue,
     .waits = 2,
     .next = S::NearMiss},

    {.id = S::NearMiss,
     .ending = E::Continue,
     .waits = 2,
     .next = S::Bear},

    {.id = S::Bear,
     .ending = E::Question,
     .answers = {{"1"_cp, S::OldLadyObjects}, {"2"_cp, S::BearAnswers}}},

    {.id = S::OldLadyObjects,
     .ending = E::Continue,
     .waits = 1,
     .next = S::Bear},

    {.id = S::BearAnswers,
     .ending = E::Continue,
     .waits = 2,
     .next = S::FillingStation},

    {.id = S::FillingStation,
     .ending = E::RefuelGame,
     .waits = 2},

    // --- the losing screens ---------------------------------------------------
    {.id = S::Surrender,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::RunToStation,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::ClingToRearBar,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::RamRoadblock,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::AskAboutFlight,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::CrawlOn,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::StraightOnShot,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::OldLadyDeadEnd,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::WrongCar,
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::ExitDeadEnd,
     .ending = E::GameOver,
     .waits = 1},
}};
// clang-format on

}  // namespace

// The table holds pointers to members, not texts, so one table serves every language: the id picks
// the member, and the member is then read from the GameText passed in. All entries have the same
// type, so a swapped pair still compiles and shows one screen's words on another. A new SceneId
// needs its entry at the same position here and in kScenes, and both sizes raised; an entry left
// off the end becomes a null pointer and its screen comes out blank. The reference returned
// usually points into `text`, which must outlive it.
const SceneText& sceneText(const GameText& text, SceneId id) {
  using T = StoryText;
  // In the order of SceneId; the puzzle draws its own texts.
  static constexpr std::array<SceneText T::*, 27> kMembers = {
      &T::opening,      &T::sideStreet,     &T::roadblock, &T::braking,        &T::otherCarriageway,
      nullptr,          &T::puzzleSolved,   &T::stolenCar, &T::tyreShot,       &T::rearMirror,
      &T::whoIsIt,      &T::oldLadyRescue,  &T::nearMiss,  &T::bear,           &T::oldLadyObjects,
      &T::bearAnswers,  &T::fillingStation, &T::surrender, &T::runToStation,   &T::clingToRearBar,
      &T::ramRoadblock, &T::askAboutFlight, &T::crawlOn,   &T::straightOnShot, &T::oldLadyDeadEnd,
      &T::wrongCar,     &T::exitDeadEnd,
  };
  // Static, because the function returns a reference to it: a local object would be gone by the
  // time the caller read it. Its body has no lines and its prompt is empty.
  static const SceneText kNone{};
  // The enumerators count from 0 without gaps, so the id is its own index: Bear is 13 and gives
  // &T::bear, while CarPuzzle is 5 and gives the null entry. The index is not checked, so the id
  // must be one of the enumerators.
  SceneText T::*member = kMembers[static_cast<std::size_t>(id)];
  // A null member pointer must not be applied to the story, hence the test first. runStory passes
  // CarPuzzle to runCarPuzzle before it asks for any text, so its own path does not come to the
  // empty one.
  return member ? text.story.*member : kNone;
}

// Matches by enumerator and not by position, so unlike the two tables it stays right if SceneId is
// reordered. The names are the same in every language, and the views point at string literals,
// which last as long as the program.
std::string_view sceneName(SceneId id) {
  switch (id) {
    case S::Opening: return "Opening";
    case S::SideStreet: return "SideStreet";
    case S::Roadblock: return "Roadblock";
    case S::Braking: return "Braking";
    case S::OtherCarriageway: return "OtherCarriageway";
    case S::CarPuzzle: return "CarPuzzle";
    case S::PuzzleSolved: return "PuzzleSolved";
    case S::StolenCar: return "StolenCar";
    case S::TyreShot: return "TyreShot";
    case S::RearMirror: return "RearMirror";
    case S::WhoIsIt: return "WhoIsIt";
    case S::OldLadyRescue: return "OldLadyRescue";
    case S::NearMiss: return "NearMiss";
    case S::Bear: return "Bear";
    case S::OldLadyObjects: return "OldLadyObjects";
    case S::BearAnswers: return "BearAnswers";
    case S::FillingStation: return "FillingStation";
    case S::Surrender: return "Surrender";
    case S::RunToStation: return "RunToStation";
    case S::ClingToRearBar: return "ClingToRearBar";
    case S::RamRoadblock: return "RamRoadblock";
    case S::AskAboutFlight: return "AskAboutFlight";
    case S::CrawlOn: return "CrawlOn";
    case S::StraightOnShot: return "StraightOnShot";
    case S::OldLadyDeadEnd: return "OldLadyDeadEnd";
    case S::WrongCar: return "WrongCar";
    case S::ExitDeadEnd: return "ExitDeadEnd";
  }
  // Reached only for a value that is no enumerator, or for a new one without a case above; the
  // name is then empty.
  return {};
}

// Relies on kScenes being in the order of SceneId: Surrender is 17, so its row must be the
// eighteenth. A row out of place would give a screen another's ending and answers. The row is
// constant and stays put, so runStory can hold the reference while it works out the next id.
const Scene& scene(SceneId id) {
  return kScenes[static_cast<std::size_t>(id)];
}

// A view of the table itself, not a copy: the element at index i has the id with value i.
std::span<const Scene> allScenes() {
  return kScenes;
}

}  // namespace kavrek
