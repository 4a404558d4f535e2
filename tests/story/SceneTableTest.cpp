// The scene table as a whole: every screen's layout (its fixed lines byte for
// byte, its narrative lines where they belong), and that everything fits.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Cp437.h"
#include "story/CarPuzzle.h"
#include "story/Scenes.h"

namespace kavrek {
namespace {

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
    ASSERT_EQ(s.body.size(), want.body.size());
    std::size_t i = 0;
    for (std::string_view line : s.body) {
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
      EXPECT_EQ(s.prompt, cp437::fromUtf8(want.prompt));
    } else {
      EXPECT_NE(s.ending, Scene::Ending::Question);
    }
  }
}

TEST(SceneTable, EveryLineFitsAndEveryScreenFitsTwentyRows) {
  for (const Scene& s : allScenes()) {
    SCOPED_TRACE(static_cast<int>(s.id));
    for (std::string_view line : s.body) EXPECT_LE(width(line), 79u) << line;
    EXPECT_LE(width(s.prompt), 79u);
    EXPECT_LE(s.body.size() + (s.prompt.empty() ? 0 : 1), 20u);
  }
  for (std::string_view line : carPuzzleLines()) EXPECT_LE(width(line), 79u) << line;
}

TEST(SceneTable, SpeechIsQuotedTheGermanWayAndClosedOnItsScreen) {
  // Spoken words stand between 175 and 174 (code page 437), never between
  // straight quotes; a quote may run over a line break but not past its screen.
  constexpr char kOpen = '\xaf', kClose = '\xae';
  for (const Scene& s : allScenes()) {
    SCOPED_TRACE(static_cast<int>(s.id));
    bool open = false;
    for (std::string_view line : s.body) {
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

TEST(SceneTable, AnswersLeadWhereTheStoryGoes) {
  // The way through and every branch, as replies to screens.
  const std::vector<std::tuple<SceneId, std::string, SceneId>> edges = {
      {SceneId::Opening, "1", SceneId::Surrender},
      {SceneId::Opening, "2", SceneId::RunToStation},
      {SceneId::Opening, "3", SceneId::SideStreet},
      {SceneId::SideStreet, "1", SceneId::Roadblock},
      {SceneId::SideStreet, "2", SceneId::ClingToRearBar},
      {SceneId::SideStreet, "3", SceneId::Surrender},
      {SceneId::Roadblock, "1", SceneId::RamRoadblock},
      {SceneId::Roadblock, "2", SceneId::Braking},
      {SceneId::Roadblock, "3", SceneId::AskAboutFlight},
      {SceneId::Roadblock, "4", SceneId::OtherCarriageway},
      {SceneId::Braking, "1", SceneId::Surrender},
      {SceneId::Braking, "2", SceneId::CarPuzzle},
      {SceneId::Braking, "3", SceneId::CrawlOn},
      {SceneId::OtherCarriageway, "1", SceneId::StraightOnShot},
      {SceneId::OtherCarriageway, "2", SceneId::OldLadyDeadEnd},
      {SceneId::StolenCar, "1", SceneId::TyreShot},
      {SceneId::StolenCar, "2", SceneId::ExitDeadEnd},
      {SceneId::Bear, "1", SceneId::OldLadyObjects},
      {SceneId::Bear, "2", SceneId::BearAnswers},
  };
  std::map<SceneId, std::size_t> count;
  for (const auto& [from, reply, to] : edges) {
    ++count[from];
    bool found = false;
    for (const Answer& a : scene(from).answers) {
      if (a.reply == reply) {
        EXPECT_EQ(a.next, to) << static_cast<int>(from) << " " << reply;
        found = true;
      }
    }
    EXPECT_TRUE(found) << static_cast<int>(from) << " " << reply;
  }
  for (const Scene& s : allScenes()) EXPECT_EQ(s.answers.size(), count[s.id]) << static_cast<int>(s.id);
}

}  // namespace
}  // namespace kavrek
