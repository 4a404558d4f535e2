// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces of the story's playthrough tests: the way through as a list
// of (screen, keys) legs, and a fixture with the whole game on the simulated
// platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/sim/Script.h"
#include "platform/sim/SimPlatform.h"
#include "shell/TitleMenu.h"
#include "story/Scenes.h"
#include "story/StoryScenes.h"
#include "support/SimGame.h"
#include "top/RunGame.h"

namespace kavrek::storytest {

// Thrown from a script step to stop the game where a test has seen enough.
struct Stop {};

inline const std::string kEnter = keys::kEnter;
inline const std::string kShift;  // a key-down without a character
inline const char* const kQuestionMarker = "Sieben Dienst-Wagen stehen hier.";
inline const char* const kCarPrompt = "Na, welcher Dienstwagen soll es sein? ";

inline std::vector<std::string> keysOf(const std::string& bytes) {
  std::vector<std::string> out;
  for (char c : bytes) out.emplace_back(1, c);
  return out;
}

// The first line of a screen: what a script waits for.
inline std::string marker(SceneId id, const GameText& text = german()) {
  return cp437::toUtf8(*sceneText(text, id).body.begin());
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Two screens look the same: the same characters, the same colours where
// something is written, the same background everywhere, the same cursor. (A
// blank's foreground shows nothing: a screen cleared in another colour
// before the text colour was set looks no different.)
inline bool sameLook(const Screen& a, const Screen& b) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& x = a.at(r, c);
      const Cell& y = b.at(r, c);
      if (x.ch != y.ch || x.bg() != y.bg()) return false;
      if (x.ch != ' ' && x.attr != y.attr) return false;
    }
  }
  return a.cursorRow == b.cursorRow && a.cursorCol == b.cursorCol && a.cursorVisible == b.cursorVisible &&
         a.scanFirst == b.scanFirst && a.scanLast == b.scanLast;
}

struct Leg {
  std::string marker;  // UTF-8
  std::vector<std::string> keys;
};

// The way through, screen by screen, up to (not including) `stop`.
inline std::vector<Leg> wayThrough(bool hints, SceneId stop = SceneId::ExitDeadEnd) {
  const std::vector<std::pair<SceneId, std::vector<std::string>>> legs = {
      {SceneId::Opening, keysOf("3\r")},
      {SceneId::SideStreet, keysOf("1\r")},
      {SceneId::Roadblock, keysOf("2\r")},
      {SceneId::Braking, keysOf("2\r")},
      {SceneId::CarPuzzle, {}},
      {SceneId::PuzzleSolved, {kShift}},
      {SceneId::StolenCar, keysOf("1\r")},
      {SceneId::TyreShot, {kShift, kShift}},
      {SceneId::RearMirror, {kShift, kShift}},
      {SceneId::WhoIsIt, {kShift, kShift}},
      {SceneId::OldLadyRescue, {kShift, kShift}},
      {SceneId::NearMiss, {kShift, kShift}},
      {SceneId::Bear, keysOf("2\r")},
      {SceneId::BearAnswers, {kShift, kShift}},
      {SceneId::FillingStation, {kShift, kShift}},
  };
  std::vector<Leg> out;
  for (const auto& [id, ks] : legs) {
    if (id == stop) break;
    if (id == SceneId::CarPuzzle) {
      out.push_back({kQuestionMarker, keysOf(hints ? "1\r" : "2\r")});
      out.push_back({kCarPrompt, keysOf("3\r")});
    } else {
      out.push_back({marker(id), ks});
    }
  }
  return out;
}

// The shown screen is exactly the given screen of the table, freshly drawn:
// its lines from row 1, its prompt below with nothing typed yet, blank rows
// after that, light grey on black, the cursor shown.
inline void expectScene(const SimPlatform& s, SceneId id, const GameText& text = german()) {
  SCOPED_TRACE(marker(id, text));
  const SceneText& sc = sceneText(text, id);
  int r = 1;
  for (std::string_view line : sc.body) {
    const std::string l(line);
    EXPECT_EQ(s.shownRow(r), l + std::string(80 - l.size(), ' ')) << "row " << r;
    ++r;
  }
  int cursorCol = 1;
  if (!sc.prompt.empty()) {
    const std::string p(sc.prompt);
    EXPECT_EQ(s.shownRow(r), p + std::string(80 - p.size(), ' ')) << "prompt row " << r;
    cursorCol = static_cast<int>(p.size()) + 1;
  } else {
    EXPECT_EQ(trimmed(s.shownRow(r)), "");
  }
  EXPECT_EQ(s.shown().cursorRow, r);
  EXPECT_EQ(s.shown().cursorCol, cursorCol);
  for (int rr = r + 1; rr <= 24; ++rr) EXPECT_EQ(trimmed(s.shownRow(rr)), "") << "row " << rr;
  for (int rr = 1; rr <= 24; ++rr) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = s.shown().at(rr, c);
      EXPECT_EQ(cell.bg(), 0);
      if (cell.ch != ' ') {
        EXPECT_EQ(cell.attr, 0x07) << rr << "," << c;
      }
    }
  }
  EXPECT_TRUE(s.shown().cursorVisible);
  EXPECT_EQ(s.shown().scanLast, 5);
}

// The whole game on the simulated platform, with a script that starts the
// story from the title menu.
struct World : test::SimGame {
  World() { script.when("-- Start --", {kEnter}); }

  void follow(const std::vector<Leg>& legs) {
    for (const Leg& l : legs) script.when(l.marker, l.keys);
  }

  // The title menu, then the story up to where it hands over.
  Next playStory() {
    EXPECT_EQ(runTitleMenu(game), Next::Story);
    return runStory(game);
  }

  // The console's state at a hand-over: light grey on black, the cursor shown
  // with scan lines 3 to 5.
  void expectHandOverState() const {
    EXPECT_EQ(con.foreground(), 7);
    EXPECT_EQ(con.background(), 0);
    EXPECT_TRUE(con.screen().cursorVisible);
    EXPECT_EQ(con.screen().scanFirst, 3);
    EXPECT_EQ(con.screen().scanLast, 5);
  }

  Script script{sim};
};

class Playthrough : public ::testing::Test, protected World {};

}  // namespace kavrek::storytest
