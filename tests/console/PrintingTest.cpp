// SPDX-License-Identifier: GPL-2.0-or-later
// How text flows on the 25 x 80 screen: the room check, pending wrap,
// scrolling of rows 1-24, and the number forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/Console.h"
#include "platform/sim/SimPlatform.h"

namespace kavrek {
namespace {

// The platform is declared first because the console is built on it. Rows and columns count from
// 1, as on the screen, whereas positions in a row's text count from 0.
class PrintingTest : public ::testing::Test {
 protected:
  SimPlatform sim;
  Console con{sim};

  // All 80 columns, blanks included, for tests that compare a whole row.
  std::string row(int r) const { return con.screen().rowText(r); }
  // Row r, trailing blanks cut.
  std::string text(int r) const {
    std::string s = row(r);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// A text printed from row, col must leave the cursor at endRow, endCol and have its first
// character at firstRow, firstCol.
struct PrintCase {
  const char* name;
  int row, col;
  int length;
  int endRow, endCol;
  // Rows that must hold part of the text, with the columns it starts at.
  int firstRow, firstCol;
};

TEST_F(PrintingTest, TextStartsWhereTheRoomCheckPutsItAndEndsTheLine) {
  // The room left in a row is 81 minus the column: 13 at column 68, 6 at column 75. Six characters
  // therefore stay at column 75 and seven move to the next row. From column 1 a text is not moved
  // however long it is; 83 characters from row 3 fill it, put three on row 4 and end on row 5.
  const PrintCase cases[] = {
      {"fits exactly: 8 chars at 17,68 (13 left)", 17, 68, 8, 18, 1, 17, 68},
      {"one char at 22,79", 22, 79, 1, 23, 1, 22, 79},
      {"too long for the room: starts on the next row", 5, 75, 7, 7, 1, 6, 1},
      {"exactly the room left: 6 chars at column 75", 5, 75, 6, 6, 1, 5, 75},
      {"80 chars from column 1: no empty row after", 3, 1, 80, 4, 1, 3, 1},
      {"83 chars from column 1: 80 then 3", 3, 1, 83, 5, 1, 3, 1},
      {"long text from column 1 is not moved", 10, 1, 81, 12, 1, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    con.clearScreen();
    con.moveCursor(c.row, c.col);
    std::string s;
    // The text begins with "a", the letter looked for at the expected start.
    for (int i = 0; i < c.length; ++i) s += static_cast<char>('a' + i % 26);
    con.printLine(s);
    EXPECT_EQ(con.cursorRow(), c.endRow);
    EXPECT_EQ(con.cursorColumn(), c.endCol);
    EXPECT_EQ(con.screen().at(c.firstRow, c.firstCol).ch, 'a');
  }
}

TEST_F(PrintingTest, EightyThreeCharactersWrapAfterColumnEighty) {
  con.clearScreen();
  con.printLine(std::string(80, 'x') + "abc");
  EXPECT_EQ(row(1), std::string(80, 'x'));
  EXPECT_EQ(text(2), "abc");
  EXPECT_EQ(con.cursorRow(), 3);
  // The next line follows directly on row 3, with no row skipped after the wrapped text.
  con.printLine("next");
  EXPECT_EQ(text(3), "next");
}

TEST_F(PrintingTest, PendingWrapKeepsCursorOnTheRowUntilTheNextCharacter) {
  con.clearScreen();
  con.moveCursor(4, 76);
  // Five characters fill columns 76 to 80. The column then reads 81, the mark of a pending wrap,
  // while the cursor shown on the screen stays at column 80.
  con.writeText("12345");
  EXPECT_EQ(con.cursorColumn(), 81);
  EXPECT_EQ(con.screen().cursorRow, 4);
  EXPECT_EQ(con.screen().shownCursorCol(), 80);
  EXPECT_EQ(con.cursorRow(), 5);  // the row the next character goes to
  con.writeChar('6');
  EXPECT_EQ(con.screen().at(5, 1).ch, '6');
  EXPECT_EQ(con.cursorColumn(), 2);
}

TEST_F(PrintingTest, PendingWrapOnRows24And25ReportsRow24WhereTheNextCharacterGoes) {
  con.clearScreen();
  // Neither row leads to a row below: from 24 the window scrolls, and from 25 writing goes on in
  // row 24.
  for (const int r : {24, 25}) {
    con.moveCursor(r, 76);
    con.writeText("12345");
    EXPECT_EQ(con.cursorRow(), 24) << "pending on row " << r;
    con.writeChar('6');
    EXPECT_EQ(con.screen().at(24, 1).ch, '6') << "pending on row " << r;
  }
}

TEST_F(PrintingTest, LineBreakOnRow24ScrollsTheWindowAndLeavesRow25Alone) {
  con.setColours(7, 0);
  con.clearScreen();
  for (int r = 1; r <= 24; ++r) {
    con.moveCursor(r, 1);
    con.writeText("row" + std::to_string(r));
  }
  // Row 25 holds what the display showed before; put a marker there.
  con.moveCursor(25, 1);
  con.writeText("status");
  // The colours change after the rows are filled, so the attribute of the new blank row shows that
  // it is painted in the current colours and not in those of the old text.
  con.setColours(14, 1);
  con.moveCursor(24, 10);
  con.lineBreak();
  EXPECT_EQ(text(1), "row2");
  EXPECT_EQ(text(23), "row24");
  EXPECT_EQ(row(24), std::string(80, ' '));
  EXPECT_EQ(con.screen().at(24, 40).attr, makeAttr(14, 1, false));
  EXPECT_EQ(text(25), "status");
  EXPECT_EQ(con.cursorRow(), 24);
  EXPECT_EQ(con.cursorColumn(), 1);
}

TEST_F(PrintingTest, LineBreakFromPendingWrapOnRow24ScrollsOnce) {
  con.clearScreen();
  con.moveCursor(23, 1);
  con.writeText("above");
  con.moveCursor(24, 1);
  // The 80 characters leave the wrap pending on row 24, and the line end uses it up with a single
  // scroll. "above" goes from row 23 to 22; a second scroll would put it on 21.
  con.printLine(std::string(80, '#'));
  EXPECT_EQ(text(22), "above");
  EXPECT_EQ(row(23), std::string(80, '#'));
  EXPECT_EQ(text(24), "");
  EXPECT_EQ(con.cursorRow(), 24);
}

struct PassageCase {
  const char* name;
  int row, col;
  std::string text;
  int toldRow;  // where the line stands once printed: 0 for gone
};

// The console keeps a list of lines printed in another language, each with its text, language and
// current row. With 85 characters from row 24, the wrap scrolls the first row to 23 and the line
// end to 22.
TEST_F(PrintingTest, ALineInAnotherLanguageIsToldWhereItStandsAndMovesWithTheRows) {
  const PassageCase cases[] = {
      {"at the top", 1, 1, "Game Over!", 1},
      {"too long for the room: on the next row", 5, 75, "Thanks for playing!!!", 6},
      {"on row 24: scrolled up with the window", 24, 1, "Return...", 23},
      {"a full row from the pending wrap: scrolled once", 24, 1, std::string(80, '#'), 23},
      {"on row 25: scrolling leaves it", 25, 1, "Return...", 25},
      {"wrapping from row 24: its first row scrolled up twice", 24, 1, std::string(85, '*'), 22},
  };
  for (const PassageCase& c : cases) {
    con.clearScreen();
    // From the second case on, this also checks that clearing the screen dropped the passage of
    // the case before.
    EXPECT_TRUE(con.activity().passages.empty()) << c.name;
    con.moveCursor(c.row, c.col);
    con.printLineIn("en", c.text);
    ASSERT_EQ(con.activity().passages.size(), 1u) << c.name;
    const Passage& p = con.activity().passages[0];
    EXPECT_EQ(p.text, c.text) << c.name;
    EXPECT_EQ(p.language, "en") << c.name;
    EXPECT_EQ(p.row, c.toldRow) << c.name;
    // Only the first 80 characters are compared, because a longer text goes on in the next row.
    EXPECT_EQ(row(p.row).substr(0, std::min<std::size_t>(c.text.size(), 80)), c.text.substr(0, 80)) << c.name;
  }
  // Rows that leave the top take it with them; clearing takes it away.
  con.clearScreen();
  con.printLineIn("en", "Game Over!");
  // Text printed without a language adds no passage, so the count stays at 1.
  con.printLine("Sie haben es nicht geschafft.");
  EXPECT_EQ(con.activity().passages.size(), 1u);
  con.moveCursor(24, 1);
  // "Game Over!" stands on row 1, so one scroll is enough to push it off the screen and out of the
  // list.
  con.lineBreak();
  EXPECT_TRUE(con.activity().passages.empty());
  con.printLineIn("en", "Return...");
  con.printLineIn("en", "");
  EXPECT_EQ(con.activity().passages.size(), 1u) << "an empty line says nothing";
  con.clearScreen();
  EXPECT_TRUE(con.activity().passages.empty());
}

TEST_F(PrintingTest, ClearPaintsRows1To24InCurrentColoursOnly) {
  con.moveCursor(25, 1);
  con.writeText("keep");
  con.setColours(0, 15);  // background 15 shows as 7
  con.clearScreen();
  EXPECT_EQ(con.screen().at(1, 1).attr, makeAttr(0, 7, false));
  EXPECT_EQ(con.screen().at(24, 80).attr, makeAttr(0, 7, false));
  EXPECT_EQ(text(25), "keep");
  // Row 25 keeps colour 7 on 0 from before the change, since clearing stops at row 24.
  EXPECT_EQ(con.screen().at(25, 80).attr, makeAttr(7, 0, false));
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorColumn(), 1);
}

TEST_F(PrintingTest, ColoursBlinkAboveFifteenAndBackgroundModuloEight) {
  // Colours from 16 up blink: 28 is 12 plus 16, so the cell gets colour 12 with the blink flag
  // set.
  con.setColours(28);
  con.writeChar('T');
  EXPECT_EQ(con.screen().at(1, 1).attr, makeAttr(12, 0, true));
  con.setColours(14, 9);  // background keeps only 9 mod 8
  con.writeChar('x');
  EXPECT_EQ(con.screen().at(1, 2).attr, makeAttr(14, 1, false));
  con.setColours(3);  // omitted background keeps the current one
  con.writeChar('y');
  EXPECT_EQ(con.screen().at(1, 3).attr, makeAttr(3, 1, false));
}

TEST_F(PrintingTest, MoveCursorKeepsOmittedCoordinates) {
  con.moveCursor(7, 12);
  // An empty row argument keeps row 7, and leaving out the column below keeps column 3.
  con.moveCursor(std::nullopt, 3);
  EXPECT_EQ(con.cursorRow(), 7);
  EXPECT_EQ(con.cursorColumn(), 3);
  con.moveCursor(9);
  EXPECT_EQ(con.cursorRow(), 9);
  EXPECT_EQ(con.cursorColumn(), 3);
}

TEST_F(PrintingTest, PlainZeroTakesThreeColumnsAndTemplateFour) {
  con.clearScreen();
  con.moveCursor(13, 43);
  con.printNumberLine(0.0f);
  // The number is a blank for the sign, the digit and a trailing blank; the fourth column was
  // never written.
  EXPECT_EQ(row(13).substr(42, 4), " 0  ");
  EXPECT_EQ(con.cursorRow(), 14);
  con.clearScreen();
  con.moveCursor(13, 43);
  // The last argument ends the line after the number, hence row 14; with false the cursor stays
  // behind the text.
  con.printWithTemplate("##.#", 0.0f, true);
  EXPECT_EQ(row(13).substr(42, 5), " 0.0 ");
  EXPECT_EQ(con.cursorRow(), 14);
}

TEST_F(PrintingTest, TimeTemplateAtColumn70FillsTheRowAndLeavesTheCursorPending) {
  con.clearScreen();
  con.moveCursor(5, 70);
  // Six characters of text and five of number make 11, exactly the room from column 70 to 80. The
  // text must neither move to the next row nor scroll.
  con.printWithTemplate("Zeit: ###.#", 65.0f, false);
  EXPECT_EQ(row(5).substr(69), "Zeit:  65.0");
  EXPECT_EQ(con.cursorColumn(), 81);
  EXPECT_EQ(con.screen().cursorRow, 5);
  EXPECT_EQ(text(6), "");
}

struct NumberCase {
  const char* tmpl;
  float value;
  const char* shown;
};

// Halves are judged on the float as stored, not on the decimal written in the source. So 0.25,
// which is exact, becomes 0.3, but 0.95 is stored a little lower and becomes 0.9. A minus sign
// takes one of the "#" places, and 9.96 carries over into the blank place as 10.0.
TEST(NumberForms, TemplatesRoundTheStoredValueHalfAwayFromZero) {
  const NumberCase cases[] = {
      {"##.#", 0.0f, " 0.0"},
      {"###.#", 0.0f, "  0.0"},
      {"##.#", 49.9f, "49.9"},
      {"##.#", 49.8995f, "49.9"},
      {"Zeit: ###.#", 65.0f, "Zeit:  65.0"},
      {"Zeit: ###.#", 64.9f, "Zeit:  64.9"},
      {"###.#", 64.94f, " 64.9"},
      {"###.#", 0.00042f, "  0.0"},
      {"###.#", 0.10042f, "  0.1"},
      {"##.#", 0.15f, " 0.2"},  // stored slightly above 0.15
      {"##.#", 0.25f, " 0.3"},  // exactly half: away from zero
      {"##.#", 0.05f, " 0.1"},  // stored slightly above 0.05
      {"##.#", 0.95f, " 0.9"},  // stored slightly below 0.95
      {"##.#", 9.96f, "10.0"},
      {"##.#", -0.25f, "-0.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " " + std::to_string(c.value));
    EXPECT_EQ(templateNumber(c.tmpl, c.value), c.shown);
  }
}

TEST(NumberForms, PlainFormHasSignPlaceAndTrailingBlank) {
  // The place in front holds a blank or the minus sign. A fraction below one has no leading zero,
  // and a whole number has no decimal point.
  const std::pair<float, const char*> cases[] = {
      {0.0f, " 0 "},      {5.0f, " 5 "},     {0.5f, " .5 "},
      {-2.25f, "-2.25 "}, {49.9f, " 49.9 "}, {1234567.0f, " 1234567 "},
  };
  for (const auto& [value, shown] : cases) EXPECT_EQ(plainNumber(value), shown) << value;
}

}  // namespace
}  // namespace kavrek
