// SPDX-License-Identifier: GPL-2.0-or-later
// Every language's texts against the German screens they stand on: the same
// lines with their blank lines in the same places, no line past the column
// its screen allows, prompts no longer than the German ones, the menu and
// the race's fields exactly as long, the game's English lines kept, and
// nothing but code page 437's printable characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Cp437.h"
#include "story/Scenes.h"
#include "texts/GameText.h"

namespace kavrek {
namespace {

// One text of a screen: its lines, and the longest a line may be.
struct Text {
  std::string name;
  std::vector<std::string_view> lines;
  std::size_t limit;
};

std::vector<std::string_view> all(TextLines lines) {
  return {lines.begin(), lines.end()};
}

template <std::size_t N>
std::vector<std::string_view> all(const std::array<std::string_view, N>& lines) {
  return {lines.begin(), lines.end()};
}

// The longest the English may be: the German's own length.
std::size_t asLongAs(std::string_view german) {
  return german.size();
}

// Every text of a language, each with the limit the German screen sets.
std::vector<Text> textsOf(const GameText& t) {
  const GameText& de = german();
  constexpr std::size_t kRow = 79;  // a printed line never reaches column 80
  std::vector<Text> out = {
      {"title heading", {t.title.heading}, kRow},
      {"title picture", {t.title.pictureName}, kRow},
      {"info heading", {t.info.heading}, kRow},
      {"info", all(t.info.body), kRow},
      {"puzzle question", all(t.puzzle.question), kRow},
      {"puzzle hints", all(t.puzzle.hints), kRow},
      {"puzzle cars", all(t.puzzle.cars), kRow},
      {"puzzle prompt", {t.puzzle.questionPrompt}, asLongAs(de.puzzle.questionPrompt)},
      {"car prompt", {t.puzzle.carPrompt}, asLongAs(de.puzzle.carPrompt)},
      {"race instructions", all(t.refuel.instructions), kRow},
      // At row 17, column 68, where eleven blanks erase it again.
      {"urgings", all(t.refuel.urgings), 11},
      {"chant", all(t.refuel.chant), kRow},
      {"station picture", {t.refuel.stationName}, kRow},
      {"game over", {t.endings.gameOver, "", "", t.endings.notMadeIt}, kRow},
      {"escape ending", all(t.endings.escape), kRow},
      {"credits", all(t.endings.credits), kRow},
      {"thanks", {t.endings.thanks}, kRow},
  };
  for (std::size_t i = 0; i < t.title.entries.size(); ++i) {
    const MenuEntry& e = t.title.entries[i];
    const MenuEntry& g = de.title.entries[i];
    out.push_back({"menu entry " + std::to_string(i + 1), {e.marked, e.plain, e.name}, g.plain.size()});
  }
  for (const Scene& s : allScenes()) {
    const SceneText& st = sceneText(t, s.id);
    const SceneText& gt = sceneText(de, s.id);
    const std::string name = "scene " + std::to_string(static_cast<int>(s.id));
    out.push_back({name, all(st.body), kRow});
    out.push_back({name + " prompt", {st.prompt}, asLongAs(gt.prompt)});
  }
  return out;
}

// Parameterised by the language's tag, which names each case.
class EveryLanguage : public ::testing::TestWithParam<std::string> {
 protected:
  static const GameText& text() { return *findLanguage(GetParam()); }
};

std::vector<std::string> allTags() {
  std::vector<std::string> out;
  for (const GameText* t : languages()) out.emplace_back(t->language);
  return out;
}

TEST_P(EveryLanguage, EveryTextHasTheGermanLinesAndFitsTheirPlaces) {
  const std::vector<Text> mine = textsOf(text());
  const std::vector<Text> theirs = textsOf(german());
  ASSERT_EQ(mine.size(), theirs.size());
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const Text& t = mine[i];
    const Text& g = theirs[i];
    SCOPED_TRACE(t.name);
    ASSERT_EQ(t.lines.size(), g.lines.size()) << "lines";
    for (std::size_t k = 0; k < t.lines.size(); ++k) {
      const std::string_view line = t.lines[k];
      const std::string shown = cp437::toUtf8(line);
      EXPECT_LE(line.size(), t.limit) << shown;
      // A blank line where the German leaves its row free, and only there.
      EXPECT_EQ(line.empty(), g.lines[k].empty()) << "line " << k + 1 << ": " << shown;
      // Blanks at either end (a choice's second line, a prompt, the menu's
      // forms) where the German has them, and only there.
      if (!line.empty()) {
        EXPECT_EQ(line.front() == ' ', g.lines[k].front() == ' ') << shown;
        EXPECT_EQ(line.back() == ' ', g.lines[k].back() == ' ') << shown;
      }
      for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 && b != 0x7F && b != 0xFF) << "byte " << int(b) << " in " << shown;
      }
      // Written as code page 437 has it: the round trip through Unicode
      // gives the same bytes.
      EXPECT_EQ(cp437::fromUtf8(shown), line) << shown;
    }
  }
}

TEST_P(EveryLanguage, TheFixedFormsKeepTheirShape) {
  const GameText& t = text();
  const GameText& de = german();
  for (std::size_t i = 0; i < t.title.entries.size(); ++i) {
    const MenuEntry& e = t.title.entries[i];
    const MenuEntry& g = de.title.entries[i];
    EXPECT_EQ(e.marked.size(), g.marked.size()) << e.name;
    EXPECT_EQ(e.plain.size(), g.plain.size()) << e.name;
    EXPECT_GT(e.plain.size(), e.marked.size()) << e.name;
    EXPECT_EQ(e.marked.substr(0, 3), "-- ") << e.name;
    EXPECT_EQ(e.plain.substr(0, e.name.size()), e.name);
  }
  // The countdown: a label and the template's number where the German has it.
  EXPECT_EQ(t.refuel.timeTemplate.size(), de.refuel.timeTemplate.size());
  EXPECT_EQ(t.refuel.timeTemplate.substr(t.refuel.timeTemplate.size() - 5), "###.#");
  EXPECT_EQ(t.refuel.timeTemplate.substr(0, t.refuel.timeName.size() + 2),
            std::string(t.refuel.timeName) + ": ");
  for (std::string_view u : t.refuel.urgings) EXPECT_FALSE(u.empty());
  // Every prompt ends in a blank, so the reply stands apart.
  EXPECT_EQ(t.puzzle.questionPrompt.back(), ' ');
  EXPECT_EQ(t.puzzle.carPrompt.back(), ' ');
  for (const Scene& s : allScenes()) {
    const SceneText& st = sceneText(t, s.id);
    EXPECT_EQ(st.prompt.empty(), s.ending != Scene::Ending::Question) << static_cast<int>(s.id);
    if (!st.prompt.empty()) {
      EXPECT_EQ(st.prompt.back(), ' ');
    }
  }
  // The car list's numbers row and the cars' numbers.
  EXPECT_EQ(t.puzzle.cars[1], de.puzzle.cars[1]);
  for (std::size_t car = 1; car <= 7; ++car) {
    const std::string_view line = t.puzzle.cars[car + 1];
    EXPECT_EQ(line.substr(0, 3), std::to_string(car) + ". ");
    EXPECT_EQ(line.back(), static_cast<char>('0' + car));
  }
  // The lines the German game has in English stay as they are.
  EXPECT_EQ(t.endings.gameOver, "Game Over!");
  EXPECT_EQ(t.endings.thanks, "Thanks for playing!!!");
  EXPECT_EQ(t.endings.escape.back(), "Return...");
}

// The choices a screen offers are its answers, in every language: "(1)"
// anywhere, or "1." at the start of a line.
TEST_P(EveryLanguage, EveryQuestionOffersItsAnswersAndNoOther) {
  for (const Scene& s : allScenes()) {
    if (s.ending != Scene::Ending::Question) continue;
    SCOPED_TRACE(static_cast<int>(s.id));
    const SceneText& st = sceneText(text(), s.id);
    std::vector<std::string> offered;
    std::vector<std::string> lines(st.body.begin(), st.body.end());
    lines.emplace_back(st.prompt);
    for (const std::string& line : lines) {
      for (std::size_t i = 0; i + 2 < line.size(); ++i) {
        if (line[i] == '(' && line[i + 1] >= '1' && line[i + 1] <= '9' && line[i + 2] == ')')
          offered.push_back(line.substr(i + 1, 1));
      }
      if (line.size() > 1 && line[0] >= '1' && line[0] <= '9' && line[1] == '.')
        offered.push_back(line.substr(0, 1));
    }
    std::vector<std::string> answers;
    for (const Answer& a : s.answers) answers.emplace_back(a.reply);
    EXPECT_EQ(offered, answers);
  }
}

// Speech stands between matching quotes on its screen: German's » and «,
// English's straight double quotes, opened and closed in pairs.
TEST_P(EveryLanguage, SpeechIsClosedOnItsScreen) {
  const GameText& t = text();
  auto closed = [&](const std::vector<std::string_view>& lines) {
    int open = 0;
    int straight = 0;
    for (std::string_view line : lines) {
      for (char c : line) {
        if (c == '\xaf') ++open;
        if (c == '\xae') --open;
        if (c == '"') ++straight;
        if (open < 0 || open > 1) return false;
      }
    }
    return open == 0 && straight % 2 == 0;
  };
  for (const Scene& s : allScenes())
    EXPECT_TRUE(closed(all(sceneText(t, s.id).body))) << static_cast<int>(s.id);
  EXPECT_TRUE(closed(all(t.endings.escape)));
}

INSTANTIATE_TEST_SUITE_P(Texts, EveryLanguage, ::testing::ValuesIn(allTags()),
                         [](const ::testing::TestParamInfo<std::string>& tag) { return tag.param; });

TEST(Languages, EachIsFoundByItsTagAndGermanComesFirst) {
  ASSERT_FALSE(languages().empty());
  EXPECT_EQ(languages().front(), &german());
  for (const GameText* t : languages()) {
    EXPECT_EQ(findLanguage(t->language), t);
    EXPECT_FALSE(t->name.empty());
  }
  EXPECT_EQ(findLanguage("en"), &english());
  EXPECT_EQ(findLanguage(""), nullptr);
  EXPECT_EQ(findLanguage("EN"), nullptr);
  EXPECT_EQ(findLanguage("fr"), nullptr);
}

}  // namespace
}  // namespace kavrek
