// SPDX-License-Identifier: GPL-2.0-or-later
// Typed-line input: what the player's keys make of the reply and of the rows
// the line is typed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimPlatform.h"

namespace kavrek {
namespace {

// Keys from pieces: an extended key code (starting with 0) is one key, any
// other piece is one key per byte.
std::vector<std::string> seq(std::initializer_list<std::string> pieces) {
  std::vector<std::string> out;
  for (const std::string& p : pieces) {
    // The zero byte marks an extended code, which has to stay in one string; split into bytes it
    // would arrive as two keys. So "13", Left, "2\r" becomes five keys: 1, 3, Left, 2 and Enter.
    // An empty piece adds nothing.
    if (!p.empty() && p[0] == '\0') {
      out.push_back(p);
    } else {
      for (char c : p) out.emplace_back(1, c);
    }
  }
  return out;
}

const std::string kEnter = keys::kEnter;

// The beeps a console sounded through its speaker: the tones of the beep's
// pitch in the simulated platform's log.
int beepsIn(const SimPlatform& sim) {
  int n = 0;
  // The log holds changes of tone, and the speaker falls silent between two beeps, so two beeps in
  // a row count as two.
  for (const auto& t : sim.toneLog()) n += t.frequency == Speaker::kBeepFrequency ? 1 : 0;
  return n;
}

class LineInput : public ::testing::Test {
 protected:
  LineInput() : con(sim), speaker(con, sim) {
    // Refused keys are sounded through the speaker, so it has to be attached before a line is
    // read.
    con.attachSpeaker(&speaker);
    con.clearScreen();
    con.showCursor(3, 5);
  }

  void press(const std::vector<std::string>& ks) {
    for (const auto& k : ks) sim.press(k);
  }

  // The console's row, trailing blanks removed, as UTF-8.
  std::string row(int r) const {
    std::string t = con.screen().rowText(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Converted only after trimming. The screen text has one byte per column, while in UTF-8 a
    // letter such as ä takes two, so cutting the result at a column works only for plain ASCII
    // rows.
    return cp437::toUtf8(t);
  }

  // The order of these three matters: the console is built on the platform and the speaker on
  // both, and they are destroyed in reverse.
  SimPlatform sim;
  Console con;
  Speaker speaker;
};

// One typed line and what must come of it. Only the rows listed are compared, so a closing "" in
// the list is a check of its own: that row must have stayed empty. The beep count is compared in
// each case, also where it is left at 0.
struct Case {
  const char* name;
  std::vector<std::string> keys;
  std::string reply;              // code page 437
  std::vector<std::string> rows;  // rows 1.. as UTF-8, trailing blanks removed
  int beeps = 0;
};

// The count must not be negative, since the cast would turn it into a huge length.
std::string repeated(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The prompt "? " takes two columns, so a full reply of 255 characters covers 78 + 80 + 80 + 17
// columns on four rows. Tabs count from the start of the reply, not of the row: after "ab" a tab
// adds six blanks. Leading blanks vanish from an unquoted reply but stay on the screen. In the
// full-line insert case both the "y" and the Right at the end beep, since Right there would type a
// blank.
const std::vector<Case>& cases() {
  // Built once, on the first call; the returned reference stays valid until the program ends.
  static const std::vector<Case> all = {
      // clean-up
      {"plain digit", seq({"1\r"}), "1", {"? 1", ""}},
      {"blanks around", seq({"  1   \r"}), "1", {"?   1"}},
      {"quoted", seq({"\"1\"\r"}), "1", {"? \"1\""}},
      {"quoted, blanks after the quote", seq({"  \"1\"   \r"}), "1", {"?   \"1\""}},
      {"quote left open", seq({"\"1\r"}), "1", {"? \"1"}},
      {"quoted keeps its blanks", seq({"\" 1 \"\r"}), " 1 ", {"? \" 1 \""}},
      {"quoted keeps a comma", seq({"\"1,2\"\r"}), "1,2", {"? \"1,2\""}},
      {"quote inside stays", seq({"a\"b\r"}), "a\"b", {"? a\"b"}},
      {"empty line", seq({"\r"}), "", {"?", ""}},
      {"blanks only", seq({"    \r"}), "", {"?", ""}},
      {"case kept", seq({"Ab\r"}), "Ab", {"? Ab"}},
      {"code page 437 letter", seq({"\x84\r"}), "\x84", {"? ä"}},
      // re-prompts
      {"comma asks again",
       seq({"1,2\r", "3\r"}),
       "3",
       {"? 1,2", "", "Korrigieren Sie die Eingabe", "? 3", ""}},
      {"comma at the end asks again",
       seq({"1,\r", "1\r"}),
       "1",
       {"? 1,", "", "Korrigieren Sie die Eingabe", "? 1"}},
      {"text after the closing quote asks again",
       seq({"\"1\" 2\r", "2\r"}),
       "2",
       {"? \"1\" 2", "", "Korrigieren Sie die Eingabe", "? 2"}},
      // editing
      {"overwrite", seq({"13", keys::kLeft, "2\r"}), "12", {"? 12"}},
      {"insert", seq({"13", keys::kLeft, keys::kIns, "2\r"}), "123", {"? 123"}},
      {"insert turned off by moving",
       seq({"ac", keys::kLeft, keys::kIns, "b", keys::kRight, keys::kLeft, "X\r"}),
       "abX",
       {"? abX"}},
      {"Ins twice is overwrite again",
       seq({"ac", keys::kLeft, keys::kIns, keys::kIns, "b\r"}),
       "ab",
       {"? ab"}},
      {"backspace", seq({"123", "\b\r"}), "12", {"? 12"}},
      {"backspace in the middle", seq({"123", keys::kLeft, "\b\r"}), "13", {"? 13"}},
      {"backspace at the start deletes under the cursor", seq({"123", keys::kHome, "\b\r"}), "23", {"? 23"}},
      {"backspace on nothing", seq({"\b\b1\r"}), "1", {"? 1"}},
      {"del", seq({"123", keys::kLeft, keys::kLeft, keys::kDel, "\r"}), "13", {"? 13"}},
      {"del at the end does nothing", seq({"12", keys::kDel, "\r"}), "12", {"? 12"}},
      {"right at the end types a blank", seq({"1", keys::kRight, "2\r"}), "1 2", {"? 1 2"}},
      {"right within the text moves", seq({"123", keys::kHome, keys::kRight, "X\r"}), "1X3", {"? 1X3"}},
      {"left at the start stays", seq({"12", keys::kHome, keys::kLeft, "X\r"}), "X2", {"? X2"}},
      {"home and end", seq({"bc", keys::kHome, keys::kIns, "a", keys::kEnd, "d\r"}), "abcd", {"? abcd"}},
      {"ctrl+left to the previous word",
       seq({"ab cd ef", keys::kCtrlLeft, "X\r"}),
       "ab cd Xf",
       {"? ab cd Xf"}},
      {"ctrl+left twice",
       seq({"ab cd ef", keys::kCtrlLeft, keys::kCtrlLeft, "X\r"}),
       "ab Xd ef",
       {"? ab Xd ef"}},
      {"ctrl+left from inside a word",
       seq({"ab cd", keys::kLeft, keys::kCtrlLeft, "X\r"}),
       "ab Xd",
       {"? ab Xd"}},
      {"ctrl+right to the next word",
       seq({"ab  cd", keys::kHome, keys::kCtrlRight, "X\r"}),
       "ab  Xd",
       {"? ab  Xd"}},
      {"ctrl+right at the last word goes to the end",
       seq({"ab cd", keys::kHome, keys::kCtrlRight, keys::kCtrlRight, "X\r"}),
       "ab cdX",
       {"? ab cdX"}},
      {"ctrl+end deletes to the end",
       seq({"abcdef", keys::kLeft, keys::kLeft, keys::kLeft, keys::kCtrlEnd, "\r"}),
       "abc",
       {"? abc"}},
      {"esc erases the line", seq({"abcdef", keys::kLeft, keys::kEsc, "x\r"}), "x", {"? x"}},
      {"esc turns insert off", seq({"ab", keys::kIns, keys::kEsc, "12", keys::kHome, "3\r"}), "32", {"? 32"}},
      {"tab to the next multiple of 8", seq({"ab\tc\r"}), "ab      c", {"? ab      c"}},
      {"tab at a multiple of 8 goes a full 8", seq({"\tc\r"}), "c", {"?         c"}},
      {"tab in insert mode pushes the text on",
       seq({"abc", keys::kHome, keys::kIns, "\t\r"}),
       "abc",
       {"?         abc"}},
      // refused and ignored keys
      {"function keys are ignored",
       seq({"1", keys::function(1), keys::function(10), keys::function(11), keys::function(12), "\r"}),
       "1",
       {"? 1"}},
      {"up and down are refused", seq({"1", keys::kUp, keys::kDown, "\r"}), "1", {"? 1"}, 2},
      {"page keys and control bytes are refused",
       seq({keys::kPageUp, "\x01", "\x7f", "1\r"}),
       "1",
       {"? 1"},
       3},
      // the limit
      {"the 256th character beeps",
       seq({repeated(256, 'x'), "\r"}),
       repeated(255, 'x'),
       {"? " + repeated(78, 'x'), repeated(80, 'x'), repeated(80, 'x'), repeated(17, 'x'), ""},
       1},
      {"a full line in insert mode beeps",
       seq({repeated(255, 'x'), keys::kHome, keys::kIns, "y", keys::kEnd, keys::kRight, "\r"}),
       repeated(255, 'x'),
       {"? " + repeated(78, 'x')},
       2},
      {"a full line can still be overwritten",
       seq({repeated(255, 'x'), keys::kHome, "y\r"}),
       "y" + repeated(254, 'x'),
       {"? y" + repeated(77, 'x')},
       0},
      // wrapping
      {"the typed text wraps past column 80",
       seq({repeated(78, 'a'), "bcd\r"}),
       repeated(78, 'a') + "bcd",
       {"? " + repeated(78, 'a'), "bcd", ""}},
      {"deleting across the row end re-renders both rows",
       seq({repeated(77, 'a'), "bcd", keys::kHome, keys::kDel, keys::kDel, "\r"}),
       repeated(75, 'a') + "bcd",
       {"? " + repeated(75, 'a') + "bcd", "", ""}},
      {"inserting across the row end",
       seq({repeated(77, 'a'), "b", keys::kHome, keys::kIns, "XY\r"}),
       "XY" + repeated(77, 'a') + "b",
       {"? XY" + repeated(76, 'a'), "ab"}},
  };
  return all;
}

TEST_F(LineInput, KeySequences) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Each case gets its own platform, console and speaker, so that no keys, tones or screen rows
    // of one case reach the next.
    SimPlatform s;
    Console cn(s);
    Speaker sp(cn, s);
    cn.attachSpeaker(&sp);
    cn.clearScreen();
    for (const auto& k : c.keys) s.press(k);
    const std::string reply = cn.readLine("? ");
    cn.pumpUntil(s.now() + kSecond);  // a beep queued last sounds too
    EXPECT_EQ(reply, c.reply);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      // The list counts from 0, the screen rows from 1.
      std::string t = cn.screen().rowText(static_cast<int>(i) + 1);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      EXPECT_EQ(cp437::toUtf8(t), c.rows[i]) << "row " << i + 1;
    }
    EXPECT_EQ(beepsIn(s), c.beeps);
  }
}

TEST_F(LineInput, ExactlyFullRowEndsOnTheNextRow) {
  // Prompt and text take 2 + 78 = 80 columns, so the cursor is still pending on row 1 when Enter
  // comes. Enter must then go to row 2 and not leave an empty row behind.
  press(seq({repeated(78, 'a'), "\r"}));
  EXPECT_EQ(con.readLine("? "), repeated(78, 'a'));
  EXPECT_EQ(con.cursorRow(), 2);
  EXPECT_EQ(con.cursorColumn(), 1);
}

TEST_F(LineInput, PromptIsWrittenWithoutRoomCheck) {
  // A prompt that does not fit the rest of the row is not moved to the next
  // one: it runs on over the row end.
  con.moveCursor(3, 75);
  // The prompt has 13 characters and columns 75 to 80 take six of them. The other seven open row
  // 4, followed by the typed digit.
  press(seq({"1\r"}));
  EXPECT_EQ(con.readLine("Na, welcher? "), "1");
  // Index 74 is column 75, where the prompt began.
  EXPECT_EQ(row(3).substr(74), "Na, we");
  EXPECT_EQ(row(4), "lcher? 1");
  EXPECT_EQ(con.cursorRow(), 5);
}

TEST_F(LineInput, TypingOnTheBottomRowScrollsAndEditsStayInPlace) {
  con.moveCursor(24, 1);
  const std::string text = repeated(78, 'a') + repeated(80, 'b') + "cc";
  // With the prompt, the 160 characters fill 162 columns, so typing them moves the prompt from row
  // 24 to row 22. Del at the start and backspace at the end leave 158 characters, exactly two full
  // rows, and pull one "b" up into the prompt's row.
  press(seq({text, keys::kHome, keys::kDel, keys::kEnd, "\b", "\r"}));
  const std::string reply = con.readLine("? ");
  EXPECT_EQ(reply, repeated(77, 'a') + repeated(80, 'b') + "c");
  // Two rows of scrolling while typing; the text ends in column 80 of row
  // 23 after the edits, so Enter needs no more.
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(row(22), "? " + repeated(77, 'a') + "b");
  EXPECT_EQ(row(23), repeated(79, 'b') + "c");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(con.cursorRow(), 24);
}

TEST_F(LineInput, PromptEndingInColumn80StartsTheTextOnTheNextRow) {
  // The prompt's "?" and blank fill columns 79 and 80. The first digit scrolls the prompt to row
  // 23, and Enter scrolls once more, which leaves it on row 22 and the text on row 23.
  con.moveCursor(24, 79);
  press(seq({"12", keys::kHome, "3", keys::kEnd, "\r"}));
  EXPECT_EQ(con.readLine("? "), "32");
  EXPECT_EQ(row(22), repeated(78, ' ') + "?");
  EXPECT_EQ(row(23), "32");
  EXPECT_EQ(row(24), "");
}

TEST_F(LineInput, WaitingKeysAreTakenFirst) {
  // A waiting Enter gives the empty reply at once.
  sim.keyAt(sim.now(), kEnter);
  EXPECT_EQ(con.readLine("> "), "");
  // Enter must be used up here, or the second readLine would return at once with an empty reply.
  EXPECT_FALSE(sim.keysPending());
  EXPECT_EQ(con.cursorRow(), 2);

  // A waiting digit stands in front of what is typed.
  sim.keyAt(sim.now(), "2");
  // The waiting "2" is taken before the pressed "1", which gives "21".
  press(seq({"1\r"}));
  EXPECT_EQ(con.readLine("> "), "21");
  EXPECT_EQ(row(2), "> 21");
}

TEST_F(LineInput, CursorShownWhileTypingThenPutBack) {
  // Hiding, setting a shape and hiding again leaves the cursor invisible with 3 to 5 as the shape
  // last set.
  con.hideCursor();
  con.showCursor(3, 5);
  con.hideCursor();
  std::vector<Screen> seen;
  int step = 0;
  // The handler runs when the line input waits with no key left. It records the screen and then
  // presses one key, so seen[k] is what the player sees after k keys.
  sim.setIdleHandler([&](SimPlatform& s) {
    seen.push_back(s.shown());
    switch (step++) {
      case 0: s.press("1"); break;
      case 1: s.press(keys::kIns); break;
      case 2: s.press(keys::kLeft); break;
      default: s.press(kEnter); break;
    }
  });
  EXPECT_EQ(con.readLine("? "), "1");
  // An assertion that stops the test, since the lines below index all four screens.
  ASSERT_EQ(seen.size(), 4u);
  for (const Screen& sc : seen) EXPECT_TRUE(sc.cursorVisible);
  EXPECT_EQ(seen[0].cursorCol, 3);
  EXPECT_EQ(seen[1].cursorCol, 4);
  // Typing shows the shape last set with show cursor, although it was hidden.
  EXPECT_EQ(std::pair(seen[0].scanFirst, seen[0].scanLast), std::pair(3, 5));
  // Insert mode shows as a changed shape: the first scan line goes from 3 to 4 while the last
  // stays at 5.
  EXPECT_EQ(std::pair(seen[2].scanFirst, seen[2].scanLast), std::pair(4, 5));  // insert mode
  EXPECT_EQ(seen[3].cursorCol, 3);                                             // Left also ended insert mode
  EXPECT_EQ(std::pair(seen[3].scanFirst, seen[3].scanLast), std::pair(3, 5));
  // The cursor was hidden before the call, so it must be hidden again after it.
  EXPECT_FALSE(con.screen().cursorVisible);
  // The handler refers to locals of this test, while the platform belongs to the fixture and
  // outlives them.
  sim.setIdleHandler(nullptr);
}

TEST_F(LineInput, InsertModeShapeKeepsTheLastShownShape) {
  con.showCursor(3, 5);
  std::vector<Screen> seen;
  int step = 0;
  sim.setIdleHandler([&](SimPlatform& s) {
    seen.push_back(s.shown());
    // Ins at the first wait, Enter at the second, so the two recorded screens are overwrite and
    // insert mode.
    s.press(step++ == 0 ? keys::kIns : kEnter);
  });
  con.readLine("? ");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].scanFirst, 3);
  EXPECT_EQ(seen[0].scanLast, 5);
  EXPECT_EQ(seen[1].scanFirst, 4);
  EXPECT_EQ(seen[1].scanLast, 5);
  // Here the cursor was visible beforehand, so it stays visible, and Enter in insert mode must
  // still bring back the shape 3 to 5.
  EXPECT_TRUE(con.screen().cursorVisible);
  EXPECT_EQ(con.screen().scanFirst, 3);
  sim.setIdleHandler(nullptr);
}

TEST_F(LineInput, BreakEndsTheProgramAfterOneKey) {
  for (const std::string& brk : {keys::kCtrlC, keys::kCtrlBreak}) {
    SCOPED_TRACE(brk.size());
    SimPlatform s;
    Console cn(s);
    cn.clearScreen();
    const Nanos t = s.now() + 100 * kMillis;
    // Typed, the break, and keys typed ahead: all waiting together.
    s.keyAt(t, "1");
    s.keyAt(t, "2");
    // Home puts the cursor back on the "1". The message is nevertheless expected behind "12", so
    // it must not overwrite the typed text.
    s.keyAt(t, keys::kHome);
    s.keyAt(t, brk);
    s.keyAt(t, "9");
    s.keyAt(t, kEnter);
    s.keyAt(t + kSecond, "x");  // the key that ends it
    EXPECT_THROW(cn.readLine("? "), ProgramEnd);
    // The exception comes with the key pressed a second later, not with the break itself.
    EXPECT_EQ(s.now(), t + kSecond);
    auto r = [&](int n) {
      std::string txt = cn.screen().rowText(n);
      while (!txt.empty() && txt.back() == ' ') txt.pop_back();
      return cp437::toUtf8(txt);
    };
    EXPECT_EQ(r(1), "? 12*Unterbrochen*");
    EXPECT_EQ(r(2), "Beliebige Taste zum Fortsetzen drücken");
    EXPECT_EQ(cn.cursorRow(), 3);
    EXPECT_EQ(cn.cursorColumn(), 1);
    // The keys typed ahead were thrown away; the last key stays.
    ASSERT_EQ(cn.keyBuffer().size(), 1u);
    EXPECT_EQ(cn.keyBuffer().front(), "x");
    EXPECT_FALSE(cn.screen().cursorVisible);
  }
}

TEST_F(LineInput, BreakWaitsForAKeyDownEvenWithoutACharacter) {
  sim.keyAt(sim.now() + kMillis, keys::kCtrlC);
  // Shift is a key press without a character: it ends the wait after the break but leaves nothing
  // in the key buffer.
  sim.pressShift(kSecond);
  EXPECT_THROW(con.readLine("? "), ProgramEnd);
  EXPECT_TRUE(con.keyBuffer().empty());
}

TEST_F(LineInput, EmptyBufferBlocksUntilAKey) {
  // Nothing typed: the line input waits (the simulated platform reports the
  // wait with nothing scheduled), it does not return.
  sim.expectFailure(SimFailure::kStalled);
  EXPECT_THROW(con.readLine("? "), ProgramEnd);
  // A break also ends in ProgramEnd, so the recorded failure is what shows that this one came from
  // the stalled wait.
  EXPECT_EQ(sim.failure(), SimFailure::kStalled);
}

}  // namespace
}  // namespace kavrek
