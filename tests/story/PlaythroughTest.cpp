// The story played from the title menu on the simulated platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story/StorySupport.h"

namespace kavrek {
namespace {

using namespace storytest;

// --- the way through ---------------------------------------------------------

class WayThrough : public Playthrough, public ::testing::WithParamInterface<bool> {};

// Queues a check and then the keys for each leg. All of these steps run later, inside runGame, so
// the lambdas keep a reference to seen and their own copy of the scene id.
TEST_P(WayThrough, FromTheTitleMenuToTheFillingStation) {
  const bool hints = GetParam();
  std::vector<SceneId> seen;
  for (const Leg& l : wayThrough(hints)) {
    // Check each screen of the table as it stands before its keys.
    for (const Scene& sc : allScenes()) {
      // The ending is tested first because marker() dereferences the first body line and the
      // puzzle screen's body is empty. The two puzzle legs match no scene here, so they queue keys
      // without a check.
      if (sc.ending != Scene::Ending::Puzzle && marker(sc.id) == l.marker) {
        script.check(l.marker, [this, id = sc.id, &seen](SimPlatform& s) {
          expectScene(s, id);
          seen.push_back(id);
        });
      }
    }
    script.when(l.marker, l.keys);
  }
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();
  // Stops here if no check ran, since back() on an empty vector is undefined.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), SceneId::FillingStation);
  // wayThrough lists fifteen screens. The car puzzle is not recorded, which leaves fourteen.
  EXPECT_EQ(seen.size(), 14u);

  // Handed over to the refuelling game: a cleared screen, light grey on black,
  // the cursor shown with scan lines 3 to 5.
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // Compares the attribute of blanks too, so a screen cleared in another colour fails here
      // although sameLook would accept it.
      EXPECT_EQ(con.screen().at(r, c), (Cell{' ', 0x07})) << r << "," << c;
    }
  }
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorColumn(), 1);
  EXPECT_EQ(con.foreground(), 7);
  EXPECT_EQ(con.background(), 0);
  EXPECT_TRUE(con.cursorShown());
  EXPECT_EQ(con.scanFirst(), 3);
  EXPECT_EQ(con.scanLast(), 5);
  // The two keys that ended the last waits were key-downs only.
  EXPECT_TRUE(con.keyBuffer().empty());
}

// Bool() runs the test with false and true. The value only changes the reply to the puzzle's first
// question, "2" or "1"; car 3 is chosen either way.
INSTANTIATE_TEST_SUITE_P(HintsOrNot, WayThrough, ::testing::Bool());

// --- the losing screens -------------------------------------------------------

struct Loss {
  SceneId screen;
  std::vector<Leg> path;  // after the way through up to `from`
  // Passed to wayThrough as the stop, so the keys for this screen must come from path. It has to
  // be a screen on the way through: OtherCarriageway is not, and naming it would never stop the
  // list, so its losses start from Roadblock.
  SceneId from;
};

// Takes the reply without its Enter: "1" becomes the two keys "1" and "\r".
std::vector<Leg> reply(SceneId at, const std::string& typed) { return {{marker(at), keysOf(typed + "\r")}}; }

// a is a copy, so the caller's list stays as it was.
std::vector<Leg> concat(std::vector<Leg> a, const std::vector<Leg>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Built on the first call from a test, so marker() does not read the scene table during static
// initialisation.
const std::vector<Loss>& losses() {
  static const std::vector<Loss> all = {
      {SceneId::Surrender, reply(SceneId::Opening, "1"), SceneId::Opening},
      {SceneId::Surrender, reply(SceneId::SideStreet, "3"), SceneId::SideStreet},
      {SceneId::Surrender, reply(SceneId::Braking, "1"), SceneId::Braking},
      {SceneId::RunToStation, reply(SceneId::Opening, "2"), SceneId::Opening},
      {SceneId::ClingToRearBar, reply(SceneId::SideStreet, "2"), SceneId::SideStreet},
      {SceneId::RamRoadblock, reply(SceneId::Roadblock, "1"), SceneId::Roadblock},
      {SceneId::AskAboutFlight, reply(SceneId::Roadblock, "3"), SceneId::Roadblock},
      {SceneId::CrawlOn, reply(SceneId::Braking, "3"), SceneId::Braking},
      {SceneId::StraightOnShot, concat(reply(SceneId::Roadblock, "4"), reply(SceneId::OtherCarriageway, "1")),
       SceneId::Roadblock},
      {SceneId::OldLadyDeadEnd, concat(reply(SceneId::Roadblock, "4"), reply(SceneId::OtherCarriageway, "2")),
       SceneId::Roadblock},
      {SceneId::WrongCar, {{kQuestionMarker, keysOf("2\r")}, {kCarPrompt, keysOf("5\r")}}, SceneId::CarPuzzle},
      {SceneId::WrongCar, {{kQuestionMarker, keysOf("1\r")}, {kCarPrompt, keysOf("7\r")}}, SceneId::CarPuzzle},
      {SceneId::ExitDeadEnd, reply(SceneId::StolenCar, "2"), SceneId::StolenCar},
  };
  return all;
}

// Each loss is played in a platform, console and game of its own, so no colours, keys or script
// steps carry over from the one before. The fixture's own world stays unused.
TEST_F(Playthrough, EveryLosingScreenLeadsToGameOverAfterOneKey) {
  for (const Loss& loss : losses()) {
    SCOPED_TRACE(marker(loss.screen) + " from " + std::to_string(static_cast<int>(loss.from)));
    SimPlatform s;
    Console cn(s);
    GameClock ck(cn);
    Speaker sp(cn, s);
    Game g{cn, ck, sp};
    Script sc(s);
    sc.when("-- Start --", {kEnter});
    // For CrawlOn this gives 3 at the opening, 1 at the side street, 2 at the roadblock, and then
    // 3 at the braking screen from path.
    for (const Leg& l : concat(wayThrough(false, loss.from), loss.path)) sc.when(l.marker, l.keys);
    sc.check(marker(loss.screen), [&](SimPlatform& sim2) { expectScene(sim2, loss.screen); });
    // A single key-down is queued, so a losing screen that waited twice would never get to "Game
    // Over!".
    sc.when(marker(loss.screen), {kShift});
    sc.check("Game Over!", [&](SimPlatform&) {
      EXPECT_EQ(cn.foreground(), 7);
      EXPECT_EQ(cn.background(), 0);
      EXPECT_TRUE(cn.cursorShown());
      EXPECT_EQ(cn.scanFirst(), 3);
      EXPECT_EQ(cn.scanLast(), 5);
    });
    sc.when("Game Over!", {kShift});
    // Back at the title menu, these keys pick the entry that ends the program, which lets runGame
    // return.
    sc.when("-- Start --", {keys::kDown, keys::kDown, kEnter});
    EXPECT_EQ(runGame(g), 0);
    EXPECT_TRUE(sc.done()) << s.dump();
  }
}

TEST_F(Playthrough, StartingAgainShowsTheOpeningAsTheFirstTime) {
  Screen first;
  Screen again;
  script.check(marker(SceneId::Opening), [&](SimPlatform& s) { first = s.shown(); });
  follow(reply(SceneId::Opening, "2"));
  script.when(marker(SceneId::RunToStation), {kShift});
  script.when("Game Over!", {kShift});
  script.when("-- Start --", {kEnter});
  script.check(marker(SceneId::Opening), [&](SimPlatform& s) { again = s.shown(); });
  script.when(marker(SceneId::Opening), {keys::kCtrlC, kShift});
  EXPECT_EQ(runGame(game), 0);
  // Must be an ASSERT: if neither check had run, both screens would still be default-built and
  // would compare equal.
  ASSERT_TRUE(script.done()) << sim.dump();
  EXPECT_TRUE(sameLook(first, again));
}

// --- choice screens: any other reply draws the screen again ---------------------

struct Redraw {
  SceneId screen;
  // Typed without Enter, which the test adds; "" therefore stands for Enter alone.
  std::vector<std::string> others;
};

TEST_F(Playthrough, OtherRepliesDrawTheChoiceScreenAgain) {
  // Replies are matched as text, not as numbers: "01" and "1." do not count as 1. A quoted 3 with
  // a blank inside is refused as well, though an unquoted 3 with blanks around it is accepted.
  const std::vector<Redraw> cases = {
      {SceneId::Opening, {"", "4", "0", "01", "1.", "1a", "eins", "\"3 \""}},
      {SceneId::SideStreet, {"", "4", "11"}},
      {SceneId::Roadblock, {"", "5", "2 2"}},
      {SceneId::Braking, {"", "4", "zwei"}},
      {SceneId::OtherCarriageway, {"", "3", "+1"}},
      {SceneId::StolenCar, {"", "3", "(1)"}},
      {SceneId::Bear, {"", "3", "1."}},
  };
  for (const Redraw& rd : cases) {
    SCOPED_TRACE(marker(rd.screen));
    SimPlatform s;
    Console cn(s);
    GameClock ck(cn);
    Speaker sp(cn, s);
    Game g{cn, ck, sp};
    Script sc(s);
    sc.when("-- Start --", {kEnter});
    // OtherCarriageway lies off the way through and is entered by replying 4 at the roadblock.
    std::vector<Leg> path = rd.screen == SceneId::OtherCarriageway
                                ? concat(wayThrough(false, SceneId::Roadblock), reply(SceneId::Roadblock, "4"))
                                : wayThrough(false, rd.screen);
    for (const Leg& l : path) sc.when(l.marker, l.keys);
    // Filled by the first check and read by the later ones, so it must outlive them all until
    // runGame returns.
    Screen first;
    sc.check(marker(rd.screen), [&](SimPlatform& sim2) {
      first = sim2.shown();
      expectScene(sim2, rd.screen);
    });
    for (const std::string& other : rd.others) {
      sc.when(marker(rd.screen), keysOf(other + "\r"));
      // other is copied because the check runs after this loop has ended.
      sc.check(marker(rd.screen), [&, other](SimPlatform& sim2) {
        EXPECT_TRUE(sameLook(sim2.shown(), first)) << "after \"" << other << "\"\n" << sim2.dump();
      });
    }
    sc.when(marker(rd.screen), {keys::kCtrlC, kShift});
    EXPECT_EQ(runGame(g), 0);
    EXPECT_TRUE(sc.done()) << s.dump();
  }
}

TEST_F(Playthrough, RedrawingTheOpeningSetsColourAndCursorAgain) {
  // Spoils colour and cursor while the game waits at the prompt. expectScene wants attribute 0x07
  // and a visible cursor, so it passes after the wrong reply only if redrawing sets both again.
  script.check(marker(SceneId::Opening), [&](SimPlatform&) {
    con.setColours(4);
    con.hideCursor();
  });
  script.when(marker(SceneId::Opening), keysOf("9\r"));
  script.check(marker(SceneId::Opening), [&](SimPlatform& s) { expectScene(s, SceneId::Opening); });
  // Replies with blanks around them count as the reply itself.
  script.when(marker(SceneId::Opening), keysOf(" 3 \r"));
  script.check(marker(SceneId::SideStreet), [&](SimPlatform& s) { expectScene(s, SceneId::SideStreet); });
  script.when(marker(SceneId::SideStreet), {keys::kCtrlC, kShift});
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();
}

// --- waits and the keys that end them ---------------------------------------

TEST_F(Playthrough, EnterEndingTheSolvedScreenIsAnEmptyReplyAtTheStolenCar) {
  follow(wayThrough(false, SceneId::PuzzleSolved));
  // Unlike kShift, Enter carries a character, which stays in the key buffer after it has ended the
  // wait.
  script.when(marker(SceneId::PuzzleSolved), {kEnter});
  // The Enter was taken as the empty reply: the stolen car screen stands
  // drawn afresh, nothing left waiting.
  script.check(marker(SceneId::StolenCar), [&](SimPlatform& s) {
    expectScene(s, SceneId::StolenCar);
    EXPECT_TRUE(con.keyBuffer().empty());
  });
  script.when(marker(SceneId::StolenCar), keysOf("2\r"));
  // Throwing from a check unwinds through runGame, so the rest of the story needs no keys.
  script.check(marker(SceneId::ExitDeadEnd), [](SimPlatform&) { throw Stop{}; });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

TEST_F(Playthrough, DigitEndingTheSolvedScreenStandsTypedAtTheStolenCar) {
  follow(wayThrough(false, SceneId::PuzzleSolved));
  script.when(marker(SceneId::PuzzleSolved), {"1"});
  script.check(marker(SceneId::StolenCar), [&](SimPlatform& s) {
    const std::string p = cp437::fromUtf8(scene(SceneId::StolenCar).prompt);
    // The prompt stands in row 4, below three body lines. trimmed() cuts only trailing blanks, so
    // the one between prompt and digit is still compared.
    EXPECT_EQ(trimmed(s.shownRow(4)), p + "1");
  });
  script.when(marker(SceneId::StolenCar), {kEnter});
  script.check(marker(SceneId::TyreShot), [&](SimPlatform& s) { expectScene(s, SceneId::TyreShot); });
  script.check(marker(SceneId::TyreShot), [](SimPlatform&) { throw Stop{}; });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

// Five screens with two waits each take ten keys, and each key with a character also stays
// buffered. The bear's line input then reads "1,234" with Enter, followed by "5678" without one.
TEST_F(Playthrough, TheTenNarrationKeysReachTheBearPromptInOrder) {
  follow(wayThrough(false, SceneId::TyreShot));
  // Two keys per narration screen; the comma makes the line input refuse the
  // first line, so both lines stay readable.
  script.when(marker(SceneId::TyreShot), {"1", ","});
  script.when(marker(SceneId::RearMirror), {"2", "3"});
  script.when(marker(SceneId::WhoIsIt), {"4", kEnter});
  script.when(marker(SceneId::OldLadyRescue), {"5", "6"});
  script.when(marker(SceneId::NearMiss), {"7", "8"});
  script.check(marker(SceneId::Bear), [&](SimPlatform& s) {
    // The bear screen has nine body lines, so its prompt is in row 10. Without the comma, 1234
    // would be just another wrong reply and the redraw would wipe this row.
    EXPECT_EQ(cp437::toUtf8(trimmed(s.shownRow(10))), "> 1,234");
    EXPECT_EQ(trimmed(s.shownRow(11)), "");
    EXPECT_EQ(trimmed(s.shownRow(12)), "Korrigieren Sie die Eingabe");
    EXPECT_EQ(trimmed(s.shownRow(13)), "> 5678");
    EXPECT_TRUE(con.keyBuffer().empty());
  });
  // Esc drops the waiting "5678"; otherwise the reply would be "56782".
  script.when(marker(SceneId::Bear), {keys::kEsc, "2", kEnter});
  script.check(marker(SceneId::BearAnswers), [&](SimPlatform& s) { expectScene(s, SceneId::BearAnswers); });
  script.check(marker(SceneId::BearAnswers), [](SimPlatform&) { throw Stop{}; });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

TEST_F(Playthrough, NarrationScreensNeedBothWaits) {
  follow(wayThrough(false, SceneId::TyreShot));
  // One key only: the screen stays.
  script.when(marker(SceneId::TyreShot), {kShift});
  // The key ends the first wait. The second finds the script used up, and the simulated platform
  // throws instead of waiting forever.
  EXPECT_THROW(runGame(game), SimStalled);
  EXPECT_EQ(cp437::toUtf8(trimmed(sim.shownRow(1))), marker(SceneId::TyreShot));
}

TEST_F(Playthrough, OverrulingTheBearComesBackToTheBear) {
  follow(wayThrough(false, SceneId::Bear));
  // Several rounds, each drawn screen checked in full, so anything left over from an earlier round
  // would show.
  for (int i = 0; i < 3; ++i) {
    script.when(marker(SceneId::Bear), keysOf("1\r"));
    script.check(marker(SceneId::OldLadyObjects),
                 [&](SimPlatform& s) { expectScene(s, SceneId::OldLadyObjects); });
    script.when(marker(SceneId::OldLadyObjects), {kShift});
    script.check(marker(SceneId::Bear), [&](SimPlatform& s) { expectScene(s, SceneId::Bear); });
  }
  script.when(marker(SceneId::Bear), keysOf("2\r"));
  script.when(marker(SceneId::BearAnswers), {kShift, kShift});
  script.when(marker(SceneId::FillingStation), {kShift, kShift});
  EXPECT_EQ(runGame(game), 0);
  EXPECT_TRUE(script.done()) << sim.dump();
}

}  // namespace
}  // namespace kavrek
