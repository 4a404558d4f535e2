// SPDX-License-Identifier: GPL-2.0-or-later
// Everything the game shows in words, for one language: the form every
// language fills in. Each language is one file beside this one (de.cpp,
// en.cpp) holding one GameText, written in UTF-8 with the "…"_cp literal, so
// that a character code page 437 lacks stops the build; Languages.cpp lists
// them. A new language is a copy of en.cpp, translated, and one line there.
//
// The screens keep their layout whatever the language, so a translation
// keeps it too (the table test checks every rule):
//  - every text has the same number of lines as the German, with its blank
//    lines ("") in the same places;
//  - a line printed on the screen is at most 79 characters;
//  - a prompt is no longer than the German prompt (the reply is typed after
//    it on the same row);
//  - the menu's entries and the race's time template keep the German length
//    exactly, an urging at most 11 characters;
//  - the game's lines that are English in German too ("Game Over!",
//    "Return...", "Thanks for playing!!!") stay as they are.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace kavrek {

using TextLines = std::initializer_list<std::string_view>;

// One screen of the story: its lines, and the prompt of its question (empty
// for a screen without one).
struct SceneText {
  TextLines body;
  std::string_view prompt = {};
};

// The story's screens, named as in SceneId (the seven-car puzzle has its own
// texts below).
struct StoryText {
  SceneText opening, sideStreet, roadblock, braking, otherCarriageway, puzzleSolved, stolenCar, tyreShot,
      rearMirror, whoIsIt, oldLadyRescue, nearMiss, bear, oldLadyObjects, bearAnswers, fillingStation;
  // the losing screens
  SceneText surrender, runToStation, clingToRearBar, ramRoadblock, askAboutFlight, crawlOn, straightOnShot,
      oldLadyDeadEnd, wrongCar, exitDeadEnd;
};

struct PuzzleText {
  std::array<std::string_view, 5> question;  // its answers (1) hints, (2) a guess
  std::array<std::string_view, 9> hints;     // shown for (1), before the cars
  std::array<std::string_view, 10> cars;     // the cars to choose from
  std::string_view questionPrompt;
  std::string_view carPrompt;
};

struct MenuEntry {
  std::string_view marked;  // the chosen entry
  std::string_view plain;   // the others: longer, so each form hides the other
  std::string_view name;    // the entry in words
};

struct TitleText {
  std::string_view heading;          // above the menu
  std::array<MenuEntry, 3> entries;  // start, info, quit
  std::string_view pictureName;      // the title picture in words
};

struct InfoText {
  std::string_view heading;
  std::array<std::string_view, 12> body;
};

struct RefuelText {
  std::array<std::string_view, 5> instructions;
  std::array<std::string_view, 4> urgings;  // draws 1 to 4; the others show none
  std::string_view timeTemplate;            // the countdown, "###.#" for its number
  std::string_view timeName;                // the countdown in words
  std::string_view tankName;                // the litres in words
  std::string_view litreUnit;
  std::string_view stationName;           // the station picture in words
  std::array<std::string_view, 2> chant;  // when the time is up
};

struct EndingText {
  std::string_view gameOver;  // English in every language
  std::string_view notMadeIt;
  std::array<std::string_view, 9> escape;  // the last line is the cue for Enter
  std::array<std::string_view, 8> credits;
  std::string_view thanks;  // English in every language
};

struct GameText {
  std::string_view language;  // its tag: "de", "en"
  std::string_view name;      // in its own language: "Deutsch", "English"
  TitleText title;
  InfoText info;
  StoryText story;
  PuzzleText puzzle;
  RefuelText refuel;
  EndingText endings;
};

// The game's own language.
const GameText& german();
const GameText& english();

// Every language, German first.
std::span<const GameText* const> languages();
// The language with this tag, or nullptr.
const GameText* findLanguage(std::string_view tag);

}  // namespace kavrek
