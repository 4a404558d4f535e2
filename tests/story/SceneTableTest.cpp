// SPDX-License-Identifier: GPL-2.0-or-later
// The scene table as a whole: every screen's layout (its fixed lines byte for
// byte, its narrative lines where they belong), that everything fits, and
// the story as a graph: every screen reached, every way ending, every
// offered choice an answer that leads, in the played game, to its screen.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "platform/Cp437.h"
#include "story/CarPuzzle.h"
#include "story/Scenes.h"
#include "story/StorySupport.h"

namespace kavrek {
namespace {

using namespace storytest;

constexpr const char* N = "*";  // a narrative line of our own

struct Layout {
  std::vector<const char*> body;  // N, "" or a fixed line
  const char* prompt;             // nullptr for a screen without a question
};

const std::map<SceneId, Layout>& layouts() {
  static const std::map<SceneId, Layout> all = {
      {SceneId::Opening,
       {{N, N, N, N, "", "Was nun?", "(1) Ich bleibe stehen und ergebe mich!",
         "(2) Ich renne zur nächstbesten Tankstelle", "(3) Ich laufe in die Nebenstrasse"},
        "? "}},
      {SceneId::SideStreet,
       {{N, N, N, "", "(1) Ich versuche die Tür der Ente zu öffnen und die Omi auf den Beifahrersitz",
         "    zu schubsen.", "(2) Ich klammere mich an die Rückstange des Autos fest.",
         "(3) Ich ergebe mich.", ""},
        "Jetzt ist schnelles Handeln angesagt! > "}},
      {SceneId::Roadblock,
       {{N, N, N, N, N, N, N, "", N, "", "(1) Augen zu und durch (mit 70 Km/h)?", "(2) Bremsen",
         "(3) Die Omi fragen, ob das Auto Flugantrieb hat",
         "(4) Mit Vollgas wenden und auf die andere Autobahnseite fahren"},
        "> "}},
      {SceneId::Braking,
       {{"Du bremst und was nun?", "", "(1) Aussteigen & Ergeben",
         "(2) Aussteigen & einen der dort stehenden Dienstwagen schnappen", "(3) Weiterfahren"},
        "> "}},
      {SceneId::OtherCarriageway,
       {{N, N, N, "", "(1) Geradeaus weiterfahren.", "(2) Rechte Ausfahrt.", ""}, "> "}},
      {SceneId::CarPuzzle, {{}, nullptr}},
      {SceneId::PuzzleSolved,
       {{"Richtig geratten und logisch gedacht, prima gemacht!!!", "", N, "", N}, nullptr}},
      {SceneId::StolenCar,
       {{N, N, ""}, "Willst du geradeaus weiterfahren (1)  oder in die rechte Ausfahrt (2)? "}},
      {SceneId::TyreShot, {{N, N, "", N, "", N, N, N, "", N}, nullptr}},
      {SceneId::RearMirror, {{N}, nullptr}},
      {SceneId::WhoIsIt, {{"Na, wer ist es?"}, nullptr}},
      {SceneId::OldLadyRescue, {{N, N, N, "", N, N, N, "", N, "", N, N, N}, nullptr}},
      {SceneId::NearMiss, {{N, N, "", N, "", N}, nullptr}},
      {SceneId::Bear,
       {{N, N, N, N, "", "Ein großer Bär steht vor euch. Was wollt ihr tun?", "", "1. Überfahren",
         "2. Ihn um den Weg zur nächsten Tankstelle fragen"},
        "> "}},
      {SceneId::OldLadyObjects, {{"Die Omi ist dagegen!!!"}, nullptr}},
      {SceneId::BearAnswers, {{N, N, "", N, N}, nullptr}},
      {SceneId::FillingStation, {{N, N, N, N, "", N, N, "", N, N}, nullptr}},
      {SceneId::Surrender, {{N, N, N, N, N, N}, nullptr}},
      {SceneId::RunToStation, {{N, N, N}, nullptr}},
      {SceneId::ClingToRearBar, {{N, N, N}, nullptr}},
      {SceneId::RamRoadblock, {{N, N, N, N}, nullptr}},
      {SceneId::AskAboutFlight, {{N, N, N}, nullptr}},
      {SceneId::CrawlOn, {{N, N, "", N}, nullptr}},
      {SceneId::StraightOnShot, {{N, N, "", N, "", N}, nullptr}},
      {SceneId::OldLadyDeadEnd, {{N, N, "", N, N}, nullptr}},
      {SceneId::WrongCar, {{N, "", N}, nullptr}},
      {SceneId::ExitDeadEnd, {{N, "", N}, nullptr}},
  };
  return all;
}

std::size_t width(std::string_view line) {
  return line.size();
}

TEST(SceneTable, HoldsEveryScreenInOrder) {
  const auto scenes = allScenes();
  ASSERT_EQ(scenes.size(), layouts().size());
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(scenes[i].id), i);
    EXPECT_EQ(&scene(scenes[i].id), &scenes[i]);
  }
}

TEST(SceneTable, EveryScreenHasItsLayout) {
  for (const Scene& s : allScenes()) {
    SCOPED_TRACE(static_cast<int>(s.id));
    const Layout& want = layouts().at(s.id);
    ASSERT_EQ(sceneText(german(), s.id).body.size(), want.body.size());
    std::size_t i = 0;
    for (std::string_view line : sceneText(german(), s.id).body) {
      const std::string w = want.body[i++];
      if (w == N) {
        EXPECT_GT(width(line), 0u) << "line " << i;
        EXPECT_NE(line[0], ' ') << "line " << i;
      } else {
        EXPECT_EQ(line, cp437::fromUtf8(w)) << "line " << i;
      }
    }
    if (want.prompt) {
      ASSERT_EQ(s.ending, Scene::Ending::Question);
      EXPECT_EQ(sceneText(german(), s.id).prompt, cp437::fromUtf8(want.prompt));
    } else {
      EXPECT_NE(s.ending, Scene::Ending::Question);
    }
  }
}

TEST(SceneTable, EveryLineFitsAndEveryScreenFitsTwentyRows) {
  for (const Scene& s : allScenes()) {
    SCOPED_TRACE(static_cast<int>(s.id));
    for (std::string_view line : sceneText(german(), s.id).body) EXPECT_LE(width(line), 79u) << line;
    EXPECT_LE(width(sceneText(german(), s.id).prompt), 79u);
    EXPECT_LE(sceneText(german(), s.id).body.size() + (sceneText(german(), s.id).prompt.empty() ? 0 : 1),
              20u);
  }
  const PuzzleText& puzzle = german().puzzle;
  for (std::string_view line : puzzle.question) EXPECT_LE(width(line), 79u) << line;
  for (std::string_view line : puzzle.hints) EXPECT_LE(width(line), 79u) << line;
  for (std::string_view line : puzzle.cars) EXPECT_LE(width(line), 79u) << line;
  EXPECT_LE(width(puzzle.carPrompt), 79u);
}

TEST(SceneTable, SpeechIsQuotedTheGermanWayAndClosedOnItsScreen) {
  // Spoken words stand between 175 and 174 (code page 437), never between
  // straight quotes; a quote may run over a line break but not past its screen.
  constexpr char kOpen = '\xaf', kClose = '\xae';
  for (const Scene& s : allScenes()) {
    SCOPED_TRACE(static_cast<int>(s.id));
    bool open = false;
    for (std::string_view line : sceneText(german(), s.id).body) {
      for (char c : line) {
        EXPECT_NE(c, '"') << line;
        if (c == kOpen) {
          EXPECT_FALSE(open) << line;
          open = true;
        } else if (c == kClose) {
          EXPECT_TRUE(open) << line;
          open = false;
        }
      }
    }
    EXPECT_FALSE(open) << "a quote is left open";
  }
}

// --- the story as a graph of screens ------------------------------------------

// Where a screen can lead: its answers, its next screen after the waits, or
// the puzzle's two outcomes (the right car, any other).
std::vector<SceneId> waysOn(const Scene& s) {
  switch (s.ending) {
    case Scene::Ending::Question: {
      std::vector<SceneId> out;
      for (const Answer& a : s.answers) out.push_back(a.next);
      return out;
    }
    case Scene::Ending::Continue: return {s.next};
    case Scene::Ending::Puzzle: return {SceneId::PuzzleSolved, SceneId::WrongCar};
    default: return {};
  }
}

std::string name(SceneId id) {
  return std::to_string(static_cast<int>(id)) + " (" + marker(id) + ")";
}

// The shortest way from the opening to every screen it reaches: the legs a
// script follows to stand at that screen, its keys not yet pressed.
std::map<SceneId, std::vector<Leg>> waysFromTheOpening() {
  std::map<SceneId, std::vector<Leg>> way{{SceneId::Opening, {}}};
  std::queue<SceneId> todo;
  todo.push(SceneId::Opening);
  while (!todo.empty()) {
    const Scene& s = scene(todo.front());
    todo.pop();
    for (const SceneId to : waysOn(s)) {
      if (way.count(to)) continue;
      std::vector<Leg> legs = way[s.id];
      switch (s.ending) {
        case Scene::Ending::Question:
          for (const Answer& a : s.answers) {
            if (a.next == to) {
              legs.push_back({marker(s.id), keysOf(std::string(a.reply) + "\r")});
              break;
            }
          }
          break;
        case Scene::Ending::Puzzle:
          legs.push_back({kQuestionMarker, keysOf("2\r")});
          legs.push_back({kCarPrompt, keysOf(to == SceneId::PuzzleSolved ? "3\r" : "5\r")});
          break;
        default:
          legs.push_back({marker(s.id), std::vector<std::string>(static_cast<std::size_t>(s.waits), kShift)});
      }
      way[to] = legs;
      todo.push(to);
    }
  }
  return way;
}

TEST(StoryGraph, EveryScreenIsReachedFromTheOpening) {
  const auto way = waysFromTheOpening();
  for (const Scene& s : allScenes()) EXPECT_TRUE(way.count(s.id)) << name(s.id) << " is never reached";
}

TEST(StoryGraph, FromEveryScreenTheStoryCanEndAndOnlyTheStationHandsOver) {
  // Screens from which an end (the filling station or a game over) can be
  // reached, found backwards from the ends: none is a trap.
  std::set<SceneId> ending;
  for (const Scene& s : allScenes()) {
    if (s.ending == Scene::Ending::GameOver || s.ending == Scene::Ending::RefuelGame) {
      ending.insert(s.id);
      EXPECT_EQ(s.answers.size(), 0u) << name(s.id);
      EXPECT_GE(s.waits, 1) << name(s.id) << ": a last screen waits for a key";
    }
    if (s.ending == Scene::Ending::RefuelGame) {
      EXPECT_EQ(s.id, SceneId::FillingStation);
    }
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (const Scene& s : allScenes()) {
      if (ending.count(s.id)) continue;
      for (const SceneId to : waysOn(s)) {
        if (ending.count(to)) {
          ending.insert(s.id);
          grew = true;
          break;
        }
      }
    }
  }
  for (const Scene& s : allScenes()) EXPECT_TRUE(ending.count(s.id)) << name(s.id) << " leads nowhere";
  // The station is reached, and every losing screen ends the game.
  EXPECT_TRUE(waysFromTheOpening().count(SceneId::FillingStation));
  for (SceneId id = SceneId::Surrender; id <= SceneId::ExitDeadEnd;
       id = static_cast<SceneId>(static_cast<int>(id) + 1)) {
    EXPECT_EQ(scene(id).ending, Scene::Ending::GameOver) << name(id);
  }
}

TEST(StoryGraph, EveryChoiceOfferedOnAScreenIsAnAnswerAndNoOther) {
  // Choices are offered as "(1)" anywhere or as "1." at the start of a line.
  for (const Scene& s : allScenes()) {
    if (s.ending != Scene::Ending::Question) continue;
    SCOPED_TRACE(name(s.id));
    std::set<std::string> offered;
    std::vector<std::string> lines(sceneText(german(), s.id).body.begin(),
                                   sceneText(german(), s.id).body.end());
    lines.emplace_back(sceneText(german(), s.id).prompt);
    for (const std::string& line : lines) {
      for (std::size_t i = 0; i + 2 < line.size(); ++i) {
        if (line[i] == '(' && std::isdigit(static_cast<unsigned char>(line[i + 1])) && line[i + 2] == ')')
          offered.insert(line.substr(i + 1, 1));
      }
      if (line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[0])) && line[1] == '.')
        offered.insert(line.substr(0, 1));
    }
    std::set<std::string> replies;
    for (const Answer& a : s.answers) {
      EXPECT_TRUE(replies.insert(std::string(a.reply)).second) << "reply " << a.reply << " twice";
    }
    EXPECT_EQ(replies, offered);
  }
}

TEST(StoryGraph, EveryReplyLeadsToItsScreenInThePlayedGame) {
  // Each screen with a question is played to from the title menu; each of
  // its replies must bring up the screen the story names, freshly drawn.
  const auto way = waysFromTheOpening();
  for (const Scene& s : allScenes()) {
    if (s.ending != Scene::Ending::Question) continue;
    for (const Answer& a : s.answers) {
      SCOPED_TRACE(name(s.id) + " reply " + std::string(a.reply));
      World w;
      w.follow(way.at(s.id));
      w.script.when(marker(s.id), keysOf(std::string(a.reply) + "\r"));
      const bool puzzle = scene(a.next).ending == Scene::Ending::Puzzle;
      const std::string next = puzzle ? kQuestionMarker : marker(a.next);
      w.script.check(next, [&](SimPlatform& sim) {
        if (!puzzle) expectScene(sim, a.next);
        throw Stop{};
      });
      EXPECT_THROW(w.playStory(), Stop) << w.sim.dump();
      EXPECT_TRUE(w.script.done()) << w.sim.dump();
    }
  }
}

}  // namespace
}  // namespace kavrek
