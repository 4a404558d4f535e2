// SPDX-License-Identifier: GPL-2.0-or-later
// Typed-line input as the listener hears it: the game's own line editor on
// the simulated platform, told through a transcript.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "console/Console.h"
#include "platform/Forwarding.h"
#include "platform/KeyCodes.h"
#include "platform/plain/Transcript.h"
#include "platform/sim/SimPlatform.h"

namespace kavrek::plain {
namespace {

// Runs the console's line editor on simulated keys while a transcript platform writes what a
// listener would hear into a memory file, then compares that text with the exact lines expected.
// The keys are queued on the simulator first, a callback does the reading, and the transcript is
// shut down before its file is read back. What is heard depends on the frames shown between keys,
// so the way keys arrive matters as much as which keys they are.
std::string readAll(int fd) {
  std::string text;
  char buf[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

// Runs `play` on a console whose every frame goes to a transcript; returns
// the transcript.
template <class Play>
std::string transcriptOf(SimPlatform& sim, Play play, WriterOptions options = {}) {
  const int fd = memfd_create("transcript", 0);
  const int reader = dup(fd);
  {
    TranscriptPlatform t(std::make_unique<Forwarding>(sim), fd, options);
    Console con(t);
    con.showCursor(6, 7);
    play(con, t);
    t.shutdown();
    EXPECT_EQ(t.error(), "");
  }
  std::string text = readAll(reader);
  ::close(reader);
  return text;
}

TEST(TypedLine, PromptAndReplyShareALineAndEditsAreToldNotRedrawn) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    const char* heard;
  };
  const std::string bs = keys::kBackspace;
  // Text that vanishes from the line is told in brackets, then what replaces it. Typing 3 over the
  // 2 of "12" gives "[gelöscht: 2]3". Inserting 3 at the front changes the line from its first
  // character, so all of "12" is told as gone and "312" follows.
  const Case cases[] = {
      {"typed", {"1", "2"}, "Ihre Wahl? 12\n"},
      {"backspace", {"1", "2", bs, "3"}, "Ihre Wahl? 12[gelöscht: 2]3\n"},
      {"esc clears the line", {"1", "2", keys::kEsc, "4"}, "Ihre Wahl? 12[gelöscht: 12]4\n"},
      {"overwritten after left", {"1", "2", keys::kLeft, "3"}, "Ihre Wahl? 12[gelöscht: 2]3\n"},
      {"moving alone says nothing", {"1", keys::kLeft, keys::kHome, keys::kEnd}, "Ihre Wahl? 1\n"},
      {"inserted at the start", {"1", "2", keys::kHome, keys::kIns, "3"}, "Ihre Wahl? 12[gelöscht: 12]312\n"},
      {"a blank typed and taken back", {" ", bs}, "Ihre Wahl?  [gelöscht: Leerzeichen]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimPlatform sim;
    for (const std::string& k : c.keys) sim.press(k);
    sim.press(keys::kEnter);
    std::string reply;
    const std::string heard =
        transcriptOf(sim, [&](Console& con, Platform&) { reply = con.readLine("Ihre Wahl? "); });
    EXPECT_EQ(heard, c.heard);
  }
}

TEST(TypedLine, ALineLongerThanItsRowGoesOnInTheNextRow) {
  SimPlatform sim;
  // These 125 characters and the two of the prompt take 127 columns; on an 80-column row the
  // digits straddle the edge, so a lost or doubled character there would show.
  const std::string typed = std::string(75, 'x') + "0123456789" + std::string(40, 'y');
  sim.type(typed);
  sim.type("\b\b\r");
  std::string reply;
  const std::string heard = transcriptOf(sim, [&](Console& con, Platform&) { reply = con.readLine("> "); });
  EXPECT_EQ(reply, typed.substr(0, typed.size() - 2));
  EXPECT_EQ(heard, "> " + typed + "[gelöscht: y][gelöscht: y]\n");
}

TEST(TypedLine, KeysArrivingTogetherAreToldAsTheLineTheyMake) {
  SimPlatform sim;
  // The clock stands still in this loop, so the five keys share one moment. The editor has made
  // "13" of them before a frame shows the line, and the deleted 2 is not told.
  for (const char* k : {"1", "2", "\b", "3", "\r"}) sim.keyAt(sim.now() + 50 * kMillis, k);
  std::string reply;
  const std::string heard = transcriptOf(sim, [&](Console& con, Platform&) { reply = con.readLine("> "); });
  EXPECT_EQ(reply, "13");
  EXPECT_EQ(heard, "> 13\n");
}

TEST(TypedLine, ARefusedReplyAndTheNewPromptAreLinesOfTheirOwn) {
  SimPlatform sim;
  // One readLine call uses up both replies: it refuses "1,2", asks again and returns the 7.
  sim.type("1,2\r7\r");
  std::string reply;
  const std::string heard = transcriptOf(sim, [&](Console& con, Platform&) { reply = con.readLine("> "); });
  EXPECT_EQ(reply, "7");
  EXPECT_EQ(heard, "> 1,2\nKorrigieren Sie die Eingabe\n> 7\n");
}

TEST(TypedLine, NoticeWhileTypingComesBetweenAndThePromptFollowsAgain) {
  SimPlatform sim;
  sim.press("4");
  sim.setIdleHandler([](SimPlatform& s) { s.press(keys::kEnter); });
  bool noticed = false;
  const std::string heard = transcriptOf(sim, [&](Console& con, Platform& t) {
    // Runs when the game waits and no key is left, so the 4 has been told by then. The notice
    // closes that line, and prompt and reply so far are said again after it.
    sim.setIdleHandler([&](SimPlatform& s) {
      if (!noticed) t.notice("kein Ton: kein Audiogerät");
      noticed = true;
      s.press(keys::kEnter);
    });
    con.readLine("> ");
  });
  EXPECT_EQ(heard, "> 4\n[kavrek: kein Ton: kein Audiogerät]\n> 4\n");
}

TEST(TypedLine, EveryWaitForAnyKeyIsCued) {
  SimPlatform sim;
  sim.type("  ");
  const std::string heard = transcriptOf(sim, [&](Console& con, Platform&) {
    con.printLine("Die Geschichte geht weiter.");
    con.waitForKeyDown(kForever);
    // Byte 81 is ü in code page 437. The literal is split after it because a hex escape would take
    // the following c as another digit.
    con.writeText(
        "Beliebige Taste zum Fortsetzen dr\x81"
        "cken");
    con.waitForKeyDown(kForever);
  });
  EXPECT_EQ(heard, "Die Geschichte geht weiter.\n[Taste]\nBeliebige Taste zum Fortsetzen drücken\n[Taste]\n");
}

// What the player is asked for and asked again, as a listener hears it: a
// prompt that wants a number says so (its "?" is not spoken); the game
// asking again for a reply it did not take says so, once, instead of the
// whole screen again (unless the game says so itself); a pause that ends
// by itself is not cued, one that waits for a key is.
TEST(TypedLine, WhatIsWantedAndAskingAgainAreSaid) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // typed, one a line, Enter after each
    int asks;                       // prompts on the screen
    bool redraw;                    // the screen is cleared and drawn again for each
    bool quiet;                     // --plain=quiet
    const char* heard;
  };
  const Case cases[] = {
      {"a number", {"3"}, 1, false, false, "Was nun?\n? [Zahl, dann Enter] 3\n"},
      {"quiet: the prompt alone", {"3"}, 1, false, true, "Was nun?\n? 3\n"},
      {"asked again on the same screen",
       {"9", "3"},
       2,
       false,
       false,
       "Was nun?\n? [Zahl, dann Enter] 9\n[Keine der Möglichkeiten: noch einmal]\n? [Zahl, dann Enter] 3\n"},
      {"the same screen drawn again",
       {"9", "7", "3"},
       3,
       true,
       false,
       "Was nun?\n? [Zahl, dann Enter] 9\n[Keine der Möglichkeiten: noch einmal]\n? [Zahl, dann Enter] "
       "7\n[Keine der Möglichkeiten: noch einmal]\n? [Zahl, dann Enter] 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimPlatform sim;
    for (const std::string& k : c.keys) sim.type(k + "\r");
    const std::string heard = transcriptOf(
        sim,
        [&](Console& con, Platform&) {
          for (int i = 0; i < c.asks; ++i) {
            if (c.redraw || i == 0) {
              if (c.redraw) con.clearScreen();
              con.printLine("Was nun?");
            }
            (void)con.readLine("? ", true);
          }
        },
        WriterOptions{.cues = !c.quiet});
    EXPECT_EQ(heard, c.heard);
  }
}

TEST(TypedLine, APauseThatEndsByItselfIsNotCued) {
  for (bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "ends by itself" : "waits for a key");
    SimPlatform sim;
    sim.press(" ", 2 * kSecond);
    const std::string heard = transcriptOf(sim, [&](Console& con, Platform& p) {
      con.printLine("Danke!");
      (void)con.waitForKeyDown(timed ? p.now() + kSecond : kForever);
    });
    EXPECT_EQ(heard, timed ? "Danke!\n" : "Danke!\n[Taste]\n");
  }
}

}  // namespace
}  // namespace kavrek::plain
