// SPDX-License-Identifier: GPL-2.0-or-later
// What the game tells its front end it is doing, over whole games on the
// simulated platform: what each wait is for, the typed lines as they are
// taken, the pictures by name and the race's labelled numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refuel/Countdown.h"
#include "refuel/StationPicture.h"
#include "shell/TitleMenu.h"
#include "story/StorySupport.h"

namespace kavrek {
namespace {

using namespace storytest;

const Picture* pictureNamed(const Activity& a, std::string_view name) {
  for (const Picture& p : a.pictures) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The English lines the screen says it shows, as (text, row).
std::vector<std::pair<std::string, int>> english(const Activity& a) {
  std::vector<std::pair<std::string, int>> out;
  for (const Passage& p : a.passages) {
    EXPECT_EQ(p.language, "en") << p.text;
    out.emplace_back(p.text, p.row);
  }
  return out;
}
using Lines = std::vector<std::pair<std::string, int>>;

// Every English line told stands on the screen where it is told to.
void expectEnglishShown(const SimPlatform& s) {
  for (const Passage& p : s.activity().passages) {
    EXPECT_EQ(s.shownRow(p.row).substr(0, p.text.size()), p.text) << p.text;
  }
}

const Field* fieldNamed(const Activity& a, std::string_view name) {
  for (const Field& f : a.fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The whole game on the simulated platform, its script starting at the
// title menu.
class Activities : public ::testing::Test {
 protected:
  Activities() { sim.keepToldLog(); }

  void follow(const std::vector<Leg>& legs) {
    for (const Leg& l : legs) script.when(l.marker, l.keys);
  }

  // What was told while the screen showed `text`, checked when the game
  // waits there with nothing left to type.
  void expectAt(std::string text, Awaiting awaiting) {
    script.check(text, [text, awaiting](SimPlatform& s) {
      EXPECT_EQ(static_cast<int>(s.activity().awaiting), static_cast<int>(awaiting)) << text;
    });
  }

  std::vector<std::string> takenReplies() const {
    std::vector<std::string> replies;
    for (const auto& t : sim.toldLog()) {
      if (t.activity.line.taken) replies.push_back(t.activity.line.text);
    }
    return replies;
  }

  SimPlatform sim;
  Console con{sim};
  GameClock clock{con};
  Speaker speaker{con, sim};
  Game game{con, clock, speaker};
  Script script{sim};
};

TEST_F(Activities, TheWinningGameSaysWhatEachWaitIsFor) {
  std::string presses;
  for (int i = 0; i < 999; ++i) presses += i % 2 == 0 ? 'A' : 'B';
  expectAt("-- Start --", Awaiting::kMenu);
  script.check("-- Start --", [](SimPlatform& s) {
    EXPECT_EQ(s.activity().highlight, "Start");
    EXPECT_EQ(s.activity().choices, (std::vector<std::string>{"Start", "Info", "Beenden"}));
    const Picture* title = pictureNamed(s.activity(), "Titelschriftzug »Kavrek«"_cp);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->firstRow, 1);
    EXPECT_EQ(title->lastRow, static_cast<int>(kBanner.size()));
    // The drawing is the banner alone: the menu written over it is not.
    EXPECT_EQ(title->drawing.substr(0, 80).find(kBanner[0]), 0u);
    EXPECT_EQ(title->drawing.find("Men"), std::string::npos);
    EXPECT_NE(s.shownRow(7).find("Men"), std::string::npos);
  });
  script.when("-- Start --", {keys::kDown});
  script.check("-- Info --", [](SimPlatform& s) { EXPECT_EQ(s.activity().highlight, "Info"); });
  script.when("-- Info --", {keys::kUp, kEnter});
  expectAt(marker(SceneId::Opening), Awaiting::kLine);
  script.check(marker(SceneId::Opening), [](SimPlatform& s) {
    EXPECT_TRUE(s.activity().choices.empty()) << "the menu's entries went with its screen";
    const TypedLine& line = s.activity().line;
    EXPECT_TRUE(line.open);
    EXPECT_FALSE(line.taken);
    EXPECT_EQ(line.prompt, "? ");
    EXPECT_EQ(line.text, "");
    EXPECT_EQ(line.row, s.shown().cursorRow);
    EXPECT_EQ(line.column, 3);
    // A story screen has no pictures, and is German throughout.
    EXPECT_TRUE(s.activity().pictures.empty());
    EXPECT_TRUE(s.activity().passages.empty());
  });
  follow(wayThrough(true));
  expectAt("Möglichkeit.", Awaiting::kAnyKey);
  script.when("Möglichkeit.", keysOf(presses.substr(0, 3)));
  expectAt("Zeit:", Awaiting::kRace);
  script.check("Zeit:", [](SimPlatform& s) {
    const Activity& a = s.activity();
    const Picture* station = pictureNamed(a, german().refuel.stationName);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->firstRow, kStationFirstRow);
    EXPECT_EQ(station->lastRow, kStationLastRow);
    EXPECT_EQ(station->drawing.size(),
              static_cast<std::size_t>(80 * (kStationLastRow - kStationFirstRow + 1)));
    const Field* tank = fieldNamed(a, "Tank");
    const Field* time = fieldNamed(a, "Zeit");
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(tank->unit, "Liter");
    EXPECT_EQ(tank->limit, 50.0f);
    // The three keys that ended the instructions already counted.
    EXPECT_EQ(tank->value, 0.15f);
    // Each field stands where the screen shows it.
    EXPECT_EQ(s.shownRow(tank->row).substr(static_cast<std::size_t>(tank->column - 1),
                                           static_cast<std::size_t>(tank->width)),
              templateNumber("##.#", tank->value));
    EXPECT_EQ(s.shownRow(time->row).substr(static_cast<std::size_t>(time->column - 1),
                                           static_cast<std::size_t>(time->width)),
              templateNumber("Zeit: ###.#", time->value));
  });
  script.when("Zeit:", keysOf(presses.substr(3)));
  expectAt("Return...", Awaiting::kEnter);
  // The ending is German but for its cue and its farewell.
  script.check("Return...", [](SimPlatform& s) {
    EXPECT_EQ(english(s.activity()), (Lines{{"Return...", 9}}));
    expectEnglishShown(s);
  });
  script.when("Return...", {"x", kEnter});
  expectAt("Thanks for playing!!!", Awaiting::kAnyKey);
  script.check("Thanks for playing!!!", [](SimPlatform& s) {
    EXPECT_EQ(english(s.activity()), (Lines{{"Thanks for playing!!!", 1}}));
    expectEnglishShown(s);
  });
  script.when("Thanks for playing!!!", {" "});
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();

  // Every frame was told about first, and nothing is awaited at the end.
  EXPECT_EQ(sim.untoldFrames(), 0);
  EXPECT_EQ(sim.activity().awaiting, Awaiting::kNothing);
  // Each reply is told once, as taken, in the order typed.
  EXPECT_EQ(takenReplies(), (std::vector<std::string>{"3", "1", "2", "2", "1", "3", "1", "2"}));
  // The litres told follow every press; the field is told until the ending
  // clears the station away.
  float most = 0;
  for (const auto& t : sim.toldLog()) {
    if (const Field* tank = fieldNamed(t.activity, "Tank")) {
      EXPECT_EQ(t.activity.awaiting, Awaiting::kRace);
      most = std::max(most, tank->value);
    }
    // A line is open exactly while it is typed.
    if (t.activity.awaiting == Awaiting::kLine) {
      EXPECT_TRUE(t.activity.line.open);
    }
  }
  EXPECT_GT(most, 49.8f);
}

TEST_F(Activities, TheSirensAfterTheTimeOutWaitForNothing) {
  script.when("-- Start --", {kEnter});
  follow(wayThrough(false));
  script.when("Möglichkeit.", keysOf("AAA"));
  script.check("Zeit:", [](SimPlatform& s) { EXPECT_EQ(s.activity().awaiting, Awaiting::kRace); });
  // Nobody presses: the time runs out, the sirens sound around the chant.
  script.check(cp437::toUtf8(german().refuel.chant[0]), [](SimPlatform& s) {
    EXPECT_EQ(s.activity().awaiting, Awaiting::kNothing);
    EXPECT_TRUE(s.activity().pictures.empty());
    EXPECT_TRUE(s.activity().fields.empty());
  });
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();
  EXPECT_EQ(sim.untoldFrames(), 0);
}

TEST_F(Activities, TheGameOverTuneWaitsForNothing) {
  // Surrender: the game-over tune plays in the foreground, then any key.
  script.when("-- Start --", {kEnter});
  script.when(marker(SceneId::Opening), keysOf("1\r"));
  script.when(marker(SceneId::Surrender), {kShift});
  script.check("Game Over!", [](SimPlatform& s) {
    EXPECT_EQ(s.activity().awaiting, Awaiting::kNothing);
    EXPECT_EQ(english(s.activity()), (Lines{{"Game Over!", 1}}));
    expectEnglishShown(s);
  });
  script.when("Game Over!", {kShift}, 20 * kSecond);
  // The title menu after it clears the English line away.
  script.check("-- Start --", [](SimPlatform& s) { EXPECT_TRUE(s.activity().passages.empty()); });
  script.when("-- Start --", {keys::kDown, keys::kDown, kEnter});
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();
  // The game-over screen's key is awaited with its English line told.
  bool toldAtKey = false;
  for (const auto& t : sim.toldLog()) {
    if (t.activity.awaiting == Awaiting::kAnyKey && english(t.activity) == Lines{{"Game Over!", 1}})
      toldAtKey = true;
  }
  EXPECT_TRUE(toldAtKey);
  // The narration's key, the tune (nothing), the game-over screen's key.
  std::vector<Awaiting> kinds;
  for (const auto& t : sim.toldLog()) {
    if (kinds.empty() || kinds.back() != t.activity.awaiting) kinds.push_back(t.activity.awaiting);
  }
  const std::vector<Awaiting> expected = {Awaiting::kAnyKey, Awaiting::kNothing, Awaiting::kAnyKey};
  EXPECT_NE(std::search(kinds.begin(), kinds.end(), expected.begin(), expected.end()), kinds.end());
  EXPECT_EQ(sim.untoldFrames(), 0);
}

TEST_F(Activities, BeepsBetweenKeysKeepTheLineAndTheReplyIsTheOneTaken) {
  // 2, two beeps (the second waits for the first), Backspace, 1, Enter: all
  // at once, faster than any frame.
  script.when("-- Start --", {kEnter});
  script.when(marker(SceneId::Opening), {"2", keys::kUp, keys::kUp, keys::kBackspace, "1", kEnter},
              50 * kMillis);
  script.spacing = 0;
  script.when(marker(SceneId::Surrender), {kShift});
  script.when("Game Over!", {kShift}, 20 * kSecond);
  script.when("-- Start --", {keys::kDown, keys::kDown, kEnter});
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();
  bool beepWait = false;
  for (const auto& t : sim.toldLog()) {
    if (t.activity.awaiting == Awaiting::kNothing && t.activity.line.open) {
      beepWait = true;
      EXPECT_EQ(t.activity.line.prompt, "? ");
    }
  }
  EXPECT_TRUE(beepWait);
  // Only the reply the game took, 1.
  EXPECT_EQ(takenReplies(), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace kavrek
