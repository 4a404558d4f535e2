// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program's notice goes in the terminal: whole on the rows below
// the game, then on the game's blank bottom rows, and only where it fits
// nowhere in the title; the game's own cells win over it.
#include <gtest/gtest.h>

#include "platform/terminal/TerminalNotice.h"

namespace kavrek::term {
namespace {

TEST(NoticeLayout, WholeWhereItFitsTitleOnlyWhereItFitsNowhere) {
  struct Case {
    int lines, rowsBelow, blankRows;
    NoticeLayout want;
  };
  const Case cases[] = {
      {0, 1, 2, {0, 0, false}},                            // no notice: nothing anywhere
      {1, 1, 2, {0, 1, false}},                            // 25 rows: the row below the game
      {2, 3, 2, {0, 2, false}},                            // a tall terminal: all of it below
      {2, 1, 2, {1, 1, false}},                            // 25 rows, two lines: one borrowed from the game
      {1, 0, 1, {1, 0, false}},                            // 24 rows: the blank last row of the game
      {2, 0, 2, {2, 0, false}},  {1, 0, 0, {0, 0, true}},  // 24 rows, the game uses its last row: the title
      {2, 1, 0, {0, 1, true}},                             // the row below shows its beginning
      {3, 0, 5, {3, 0, false}},                            // as many of the game's rows as it needs
      {3, 0, 2, {0, 0, true}},                             // but only blank ones: else the title
      {4, 2, 2, {2, 2, false}},                            // 26 rows: two below, two over the game
      {1, -3, 1, {1, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.rowsBelow << " rows below, " << c.blankRows
                                    << " blank");
    const NoticeLayout got = layOutNotice(c.lines, c.rowsBelow, c.blankRows);
    EXPECT_EQ(got.overGame, c.want.overGame);
    EXPECT_EQ(got.below, c.want.below);
    EXPECT_EQ(got.title, c.want.title);
  }
}

// A notice of three lines on 24 rows: on the game's three blank last rows,
// whole, and in the title once the game writes on one of them.
TEST(NoticeLayout, ALongNoticeTakesAsManyBlankRowsAsItNeeds) {
  TerminalNotice notice;
  const std::string word = "recording ";
  std::string text;
  while (text.size() < 200) text += word;
  notice.set(text);
  ASSERT_TRUE(notice.take());
  Screen frame;
  notice.overlay(frame, 24);
  EXPECT_EQ(frame.at(21, 1).ch, ' ');
  for (int row = 22; row <= 24; ++row) EXPECT_EQ(frame.at(row, 1).ch, 'r') << "row " << row;
  EXPECT_EQ(notice.place(24, 80).find("\x1b]2;"), std::string::npos) << "no title while the rows show it";
  Screen used;
  used.at(22, 40) = Cell{'x', 0x07};
  Screen shown = used;
  notice.overlay(shown, 24);
  EXPECT_EQ(shown, used) << "two blank rows are too few: the game's rows stay the game's";
  EXPECT_NE(notice.place(24, 80).find("\x1b]2;Kavrek: recording"), std::string::npos);
}

// On 24 rows: the notice takes the game's blank last row, never the
// cursor's row or one the game writes on, and the frame shows the game's
// cells again once the game needs the row.
TEST(NoticeLayout, GameRowsAreLentOnlyWhileBlank) {
  TerminalNotice notice;
  notice.set("sound is off: no audio device");
  ASSERT_TRUE(notice.take());

  Screen frame;
  notice.overlay(frame, 24);
  EXPECT_EQ(frame.at(24, 1).ch, 's');
  EXPECT_EQ(frame.at(24, 1).fg(), 8) << "dim";
  EXPECT_EQ(frame.at(23, 1).ch, ' ');
  EXPECT_EQ(notice.place(24, 80).find("\x1b]2;"), std::string::npos) << "no title while the row shows it";

  Screen used;
  used.at(24, 40) = Cell{'x', 0x07};
  Screen shown = used;
  notice.overlay(shown, 24);
  EXPECT_EQ(shown, used) << "the game's row is the game's";
  EXPECT_NE(notice.place(24, 80).find("\x1b]2;Kavrek: sound is off: no audio device"), std::string::npos);
  EXPECT_EQ(notice.place(24, 80), "") << "nothing new to send";

  Screen prompt;
  prompt.cursorVisible = true;
  prompt.cursorRow = 24;
  shown = prompt;
  notice.overlay(shown, 24);
  EXPECT_EQ(shown, prompt) << "not on the cursor's row";

  Screen blank;
  notice.overlay(blank, 24);
  EXPECT_EQ(blank.at(24, 1).ch, 's');
  EXPECT_NE(notice.place(24, 80).find("\x1b[23;2t"), std::string::npos) << "the title given back";
}

}  // namespace
}  // namespace kavrek::term
