// SPDX-License-Identifier: GPL-2.0-or-later
// The story's paths played from the title menu on the simulated platform:
// the way through to the filling station, every losing screen, the replies
// that draw a choice screen again, and the waits with the keys that end them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story/StorySupport.h"

namespace kavrek {
namespace {

using namespace storytest;

// --- the way through ---------------------------------------------------------

class WayThrough : public Playthrough, public ::testing::WithParamInterface<bool> {};

// Runs twice, with and without hints. The loop only queues steps; the checks and keys run inside
// playStory(), so seen is still empty until that call.
TEST_P(WayThrough, FromTheTitleMenuToTheFillingStation) {
  const bool hints = GetParam();
  std::vector<SceneId> seen;
  for (const Leg& l : wayThrough(hints)) {
    // Check each screen of the table as it stands before its keys.
    for (const Scene& sc : allScenes()) {
      // Scenes that end in a puzzle are passed over here, so they put nothing into seen and are
      // not part of the 14 counted below.
      if (sc.ending != Scene::Ending::Puzzle && marker(sc.id) == l.marker) {
        // The check runs long after this loop has moved on, so the id is copied into it, while
        // seen is shared by reference and must outlive playStory().
        script.check(l.marker, [id = sc.id, &seen](SimPlatform& s) {
          expectScene(s, id);
          seen.push_back(id);
        });
      }
    }
    script.when(l.marker, l.keys);
  }
  EXPECT_EQ(playStory(), Next::RefuelGame);
  EXPECT_TRUE(script.done()) << sim.dump();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), SceneId::FillingStation);
  // The count catches a leg whose marker matches no scene: its check would never be queued, and
  // the keys alone would still carry the game through.
  EXPECT_EQ(seen.size(), 14u);

  // Handed over to the refuelling game: a cleared screen, light grey on black,
  // the cursor shown with scan lines 3 to 5.
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(con.screen().at(r, c), (Cell{' ', 0x07})) << r << "," << c;
    }
  }
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorColumn(), 1);
  expectHandOverState();
  // The two keys that ended the last waits were key-downs only.
  EXPECT_TRUE(con.keyBuffer().empty());
}

// Bool() yields false and true. The lambda turns them into the readable test suffixes NoHints and
// Hints in place of the default 0 and 1.
INSTANTIATE_TEST_SUITE_P(HintsOrNot, WayThrough, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Hints" : "NoHints";
                         });

// --- the losing screens -------------------------------------------------------

struct Loss {
  // The table fills this struct by position, and the first and last fields have the same type, so
  // swapping them would compile: first the losing screen, last the screen the path starts at.
  SceneId screen;
  std::vector<Leg> path;  // after the way through up to `from`
  SceneId from;
};

// A single leg: wait for the screen's marker, type the text, then Enter. An empty text gives a
// bare Enter, which is itself a reply.
std::vector<Leg> reply(SceneId at, const std::string& typed) {
  return {{marker(at), keysOf(typed + "\r")}};
}

// The first list is taken by value, so the caller's legs stay untouched and the joined copy is
// returned. Order matters, since the legs are played front to back.
std::vector<Leg> concat(std::vector<Leg> a, const std::vector<Leg>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Built on the first call, not during static initialisation, and shared afterwards. Some screens
// appear more than once because they can be reached from several places: Surrender has three ways
// in, WrongCar two different pairs of replies.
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
      {SceneId::WrongCar,
       {{kQuestionMarker, keysOf("2\r")}, {kCarPrompt, keysOf("5\r")}},
       SceneId::CarPuzzle},
      {SceneId::WrongCar,
       {{kQuestionMarker, keysOf("1\r")}, {kCarPrompt, keysOf("7\r")}},
       SceneId::CarPuzzle},
      {SceneId::ExitDeadEnd, reply(SceneId::StolenCar, "2"), SceneId::StolenCar},
  };
  return all;
}

TEST(Losing, EveryLosingScreenHandsOverToGameOverAfterOneKey) {
  for (const Loss& loss : losses()) {
    // The starting screen's number is part of the trace because the losing screen's name alone
    // would not tell the three Surrender cases apart.
    SCOPED_TRACE(marker(loss.screen) + " from " + std::to_string(static_cast<int>(loss.from)));
    World w;
    // The way through stops with the screen `from` still unanswered, so the first leg of the path
    // gives the reply there. A fresh World per case keeps one loss from colouring the next.
    w.follow(concat(wayThrough(false, loss.from), loss.path));
    w.script.check(marker(loss.screen), [&](SimPlatform& s) { expectScene(s, loss.screen); });
    w.script.when(marker(loss.screen), {kShift});
    EXPECT_EQ(w.playStory(), Next::GameOver);
    EXPECT_TRUE(w.script.done()) << w.sim.dump();
    // The losing screen still stands; the game-over screen prints in the
    // colours the story leaves.
    expectScene(w.sim, loss.screen);
    w.expectHandOverState();
  }
}

// Goes through runGame() because the loop from game over back to the title menu is part of what is
// tested. The opening is copied on both visits and compared at the end.
TEST_F(Playthrough, StartingAgainShowsTheOpeningAsTheFirstTime) {
  Screen first;
  Screen again;
  script.check(marker(SceneId::Opening), [&](SimPlatform& s) { first = s.shown(); });
  follow(reply(SceneId::Opening, "2"));
  script.when(marker(SceneId::RunToStation), {kShift});
  // Long enough for any tune of the game-over screen to have played.
  script.when("Game Over!", {kShift}, 60 * kSecond);
  script.when("-- Start --", {kEnter});
  script.check(marker(SceneId::Opening), [&](SimPlatform& s) { again = s.shown(); });
  script.when(marker(SceneId::Opening), {keys::kCtrlC, kShift});
  EXPECT_EQ(runGame(game), 0);
  // An assertion, not an expectation: if the script stopped early, the two screens might never
  // have been filled, and comparing them would say nothing.
  ASSERT_TRUE(script.done()) << sim.dump();
  EXPECT_TRUE(sameLook(first, again));
}

// --- choice screens: any other reply draws the screen again ---------------------

struct Redraw {
  SceneId screen;
  // Replies the screen must not accept, typed one after another in the same game.
  std::vector<std::string> others;
};

// Several replies would pass a lenient number parser as a valid choice: 01, 1. and 1a all begin
// like a 1. They must be refused, as must numbers just outside the range, such as 0 and 4 at the
// opening.
TEST(Redraw, OtherRepliesDrawTheChoiceScreenAgain) {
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
    World w;
    Script& sc = w.script;
    // The other carriageway is not on the way through, so it is reached by going as far as the
    // roadblock and replying 4 there.
    std::vector<Leg> path =
        rd.screen == SceneId::OtherCarriageway
            ? concat(wayThrough(false, SceneId::Roadblock), reply(SceneId::Roadblock, "4"))
            : wayThrough(false, rd.screen);
    for (const Leg& l : path) sc.when(l.marker, l.keys);
    Screen first;
    sc.check(marker(rd.screen), [&](SimPlatform& sim2) {
      first = sim2.shown();
      expectScene(sim2, rd.screen);
    });
    // Each round answers the screen as it stands and then queues a check of the redrawn one
    // against the first drawing, so a difference that builds up over several redraws shows too.
    for (const std::string& other : rd.others) {
      sc.when(marker(rd.screen), keysOf(other + "\r"));
      sc.check(marker(rd.screen), [&, other](SimPlatform& sim2) {
        EXPECT_TRUE(sameLook(sim2.shown(), first)) << "after \"" << other << "\"\n" << sim2.dump();
      });
    }
    sc.when(marker(rd.screen), {keys::kCtrlC, kShift});
    EXPECT_EQ(runGame(w.game), 0);
    EXPECT_TRUE(sc.done()) << w.sim.dump();
  }
}

// The first check spoils the colour and hides the cursor while the opening waits for its reply.
// The refused 9 must then bring both back, or expectScene fails on the second drawing.
TEST_F(Playthrough, RedrawingTheOpeningSetsColourAndCursorAgain) {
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
  // Plays up to the solved screen but leaves its key to the test, since the key that ends that
  // wait also serves as input to the next screen.
  follow(wayThrough(false, SceneId::PuzzleSolved));
  script.when(marker(SceneId::PuzzleSolved), {kEnter});
  // The Enter was taken as the empty reply: the stolen car screen stands
  // drawn afresh, nothing left waiting.
  script.check(marker(SceneId::StolenCar), [&](SimPlatform& s) {
    expectScene(s, SceneId::StolenCar);
    EXPECT_TRUE(con.keyBuffer().empty());
  });
  script.when(marker(SceneId::StolenCar), keysOf("2\r"));
  // Throwing from a check leaves runGame() at this very point, so the rest of the game needs no
  // keys. EXPECT_THROW also fails if the game returns before getting here.
  script.check(marker(SceneId::ExitDeadEnd), [](SimPlatform&) { throw Stop{}; });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

TEST_F(Playthrough, DigitEndingTheSolvedScreenStandsTypedAtTheStolenCar) {
  follow(wayThrough(false, SceneId::PuzzleSolved));
  script.when(marker(SceneId::PuzzleSolved), {"1"});
  // Nothing has been typed at this screen yet: the 1 after the prompt is the key that ended the
  // wait before. The Enter that follows then sends it as the reply, which leads to the tyre shot.
  script.check(marker(SceneId::StolenCar), [&](SimPlatform& s) {
    const std::string p = std::string(sceneText(german(), SceneId::StolenCar).prompt);
    EXPECT_EQ(trimmed(s.shownRow(4)), p + "1");
  });
  script.when(marker(SceneId::StolenCar), {kEnter});
  script.check(marker(SceneId::TyreShot), [&](SimPlatform& s) { expectScene(s, SceneId::TyreShot); });
  script.check(marker(SceneId::TyreShot), [](SimPlatform&) { throw Stop{}; });
  EXPECT_THROW(runGame(game), Stop);
  EXPECT_TRUE(script.done());
}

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
    EXPECT_EQ(cp437::toUtf8(trimmed(s.shownRow(10))), "> 1,234");
    EXPECT_EQ(trimmed(s.shownRow(11)), "");
    EXPECT_EQ(trimmed(s.shownRow(12)), "Korrigieren Sie die Eingabe");
    EXPECT_EQ(trimmed(s.shownRow(13)), "> 5678");
    EXPECT_TRUE(con.keyBuffer().empty());
  });
  // Esc has to drop the waiting 5678 first. Otherwise the reply would read 56782, which is no
  // choice, and the bear's answers would not appear.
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
  // With the script out of keys the second wait can never end, and the simulation reports a stall.
  // It is announced beforehand as the expected outcome; runGame() still returns 0, so the failure
  // code is what proves the wait.
  sim.expectFailure(SimFailure::kStalled);
  EXPECT_EQ(runGame(game), 0);
  EXPECT_EQ(sim.failure(), SimFailure::kStalled);
  EXPECT_EQ(cp437::toUtf8(trimmed(sim.shownRow(1))), marker(SceneId::TyreShot));
}

TEST_F(Playthrough, OverrulingTheBearComesBackToTheBear) {
  follow(wayThrough(false, SceneId::Bear));
  // Three rounds show that the detour can be repeated: reply 1 leads to the objection, one key
  // leads back, and the bear must look right on each return before 2 finally goes on.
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
  EXPECT_EQ(playStory(), Next::RefuelGame);
  EXPECT_TRUE(script.done()) << sim.dump();
}

}  // namespace
}  // namespace kavrek
