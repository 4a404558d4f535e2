// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture of the text screen, checked pixel by pixel against the
// cell model: colours, glyphs, the ninth column, blinking and the cursor.
#include <gtest/gtest.h>

#include <random>

#include "console/Console.h"
#include "platform/Contrast.h"
#include "platform/Cp437.h"
#include "platform/vga/VgaTestSupport.h"

namespace kavrek {
namespace {

using vgatest::cellMatches;
using vgatest::font;
using vgatest::kExpectedRgb;
using vgatest::rgbAt;

constexpr vga::Phases kAllOn{true, true};
constexpr vga::Phases kTextOff{false, true};
constexpr vga::Phases kCursorOff{true, false};

TEST(RenderTest, PictureIs720By400) {
  const auto pixels = vga::render(Screen{}, font(), kAllOn);
  EXPECT_EQ(vga::kWidth, 720);
  EXPECT_EQ(vga::kHeight, 400);
  EXPECT_EQ(pixels.size(), 720u * 400u);
}

TEST(RenderTest, EachColourShowsAsTheVgaPalette) {
  // Foregrounds 0-15 as full blocks, backgrounds 0-7 as blanks.
  Screen s;
  for (int c = 0; c < 16; ++c) s.at(1, c + 1) = Cell{219, makeAttr(c, 0, false)};
  for (int b = 0; b < 8; ++b) s.at(2, b + 1) = Cell{' ', makeAttr(7, b, false)};
  const auto pixels = vga::render(s, font(), kAllOn);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(rgbAt(pixels, c * 9 + 4, 8), kExpectedRgb[static_cast<std::size_t>(c)]) << "foreground " << c;
  }
  for (int b = 0; b < 8; ++b) {
    EXPECT_EQ(rgbAt(pixels, b * 9 + 4, 16 + 8), kExpectedRgb[static_cast<std::size_t>(b)])
        << "background " << b;
  }
}

// The high-contrast choice: every text colour on every background as a full
// block, lifted for its background; the background, the canvas that keeps
// a picture up to date, and a cell drawn to show nothing as they were.
TEST(RenderTest, HighContrastLiftsEachTextColourForItsBackground) {
  Screen s;
  for (int b = 0; b < 8; ++b) {
    for (int c = 0; c < 16; ++c) {
      s.at(b + 1, c * 2 + 1) = Cell{219, makeAttr(c, b, false)};
      s.at(b + 1, c * 2 + 2) = Cell{' ', makeAttr(c, b, false)};
    }
  }
  s.at(10, 1) = Cell{'x', makeAttr(12, 7, false)};
  const auto plain = vga::render(s, font(), kAllOn);
  const auto lifted = vga::render(s, font(), kAllOn, true);
  vga::Canvas canvas(font());
  canvas.setContrast(true);
  ASSERT_TRUE(canvas.update(s, kAllOn).has_value());
  for (int b = 0; b < 8; ++b) {
    for (int c = 0; c < 16; ++c) {
      SCOPED_TRACE(::testing::Message() << "text " << c << " on " << b);
      const int x = c * 2 * 9 + 4, y = b * 16 + 8;
      EXPECT_EQ(rgbAt(plain, x, y), kExpectedRgb[static_cast<std::size_t>(c)]);
      EXPECT_EQ(rgbAt(lifted, x, y), contrast::inkOf(c, b));
      EXPECT_EQ(rgbAt(canvas.pixels(), x, y), contrast::inkOf(c, b));
      // The background of the blank cell beside it.
      EXPECT_EQ(rgbAt(lifted, x + 9, y), kExpectedRgb[static_cast<std::size_t>(b)]);
    }
  }
  EXPECT_EQ(rgbAt(lifted, 4, 8), 0x000000u) << "black on black stays unseen";
}

TEST(RenderTest, TitleScreenShowsEveryCellAsTheModelHasIt) {
  const Screen title = vgatest::titleScreen();
  ASSERT_NE(title.rowText(12).find("Start"), std::string::npos) << "no title menu was shown";
  const auto pixels = vga::render(title, font(), kAllOn);
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c)
      ASSERT_TRUE(cellMatches(pixels, title, r, c, true)) << title.rowText(r);
  }
  // The title word in its colour (light blue or red), the marked item white,
  // the others yellow; row 25 is shown, blank.
  const std::uint32_t word = rgbAt(pixels, 29 * 9 + 1, 16 + 6);  // left stroke of "K" in row 2, column 30
  EXPECT_TRUE(word == 0x5555FF || word == 0xAA0000) << std::hex << word;
  auto inkOf = [&](int row, int col) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 9; ++x) {
        const std::uint32_t p = rgbAt(pixels, (col - 1) * 9 + x, (row - 1) * 16 + y);
        if (p != 0) return p;
      }
    }
    return 0u;
  };
  EXPECT_EQ(inkOf(12, 13), 0xFFFFFFu);  // "S" of "-- Start --"
  EXPECT_EQ(inkOf(14, 10), 0xFFFF55u);  // "I" of "Info"
  for (int y = 24 * 16; y < 400; ++y) {
    for (int x = 0; x < 720; ++x) ASSERT_EQ(rgbAt(pixels, x, y), 0u) << x << "," << y;
  }
}

TEST(RenderTest, UmlautsAndTheFullBlockHaveTheirOwnGlyphs) {
  const Screen s = vgatest::drawnScreen([](Console& con) {
    con.clearScreen();
    con.setColours(14, 1);
    con.printLine("Grüße: ä ö ü Ä Ü ß"_cp);
    con.setColours(12, 0);
    con.printLine(std::string(10, static_cast<char>(219)));
  });
  const auto pixels = vga::render(s, font(), kAllOn);
  for (int c = 1; c <= 20; ++c) {
    ASSERT_TRUE(cellMatches(pixels, s, 1, c, true));
    ASSERT_TRUE(cellMatches(pixels, s, 2, c, true));
  }
  // The umlauts are not drawn as their plain letters or as a question mark.
  for (auto [umlaut, plain] :
       {std::pair{132, 'a'}, {148, 'o'}, {129, 'u'}, {142, 'A'}, {154, 'U'}, {225, 's'}}) {
    const auto& g = font().glyphs;
    EXPECT_NE(g[static_cast<std::size_t>(umlaut)], g[static_cast<std::uint8_t>(plain)]) << umlaut;
    EXPECT_NE(g[static_cast<std::size_t>(umlaut)], g['?']) << umlaut;
  }
  // The full block fills its whole cell, ninth column included.
  for (int y = 16; y < 32; ++y) {
    for (int x = 0; x < 90; ++x) ASSERT_EQ(rgbAt(pixels, x, y), 0xFF5555u) << x << "," << y;
  }
}

TEST(RenderTest, BlockPicturesAndLinesJoinAcrossCells) {
  // A small filling-station-like picture: a roof of blocks, a column, a
  // frame of line characters, and underscores for comparison.
  const Screen s = vgatest::drawnScreen([](Console& con) {
    con.clearScreen();
    const std::string block(1, static_cast<char>(219));
    con.moveCursor(3, 10);
    con.setColours(4);
    con.printLine(std::string(12, static_cast<char>(219)));
    for (int r = 4; r <= 8; ++r) {
      con.moveCursor(r, 12);
      con.setColours(7);
      con.printLine(block + block);
      con.moveCursor(r, 18);
      con.setColours(14, 1);
      con.printLine("\xb3 \xb3");
    }
    con.moveCursor(9, 10);
    con.setColours(10);
    con.printLine(std::string(12, static_cast<char>(196)));
    con.moveCursor(10, 10);
    con.printLine(std::string(12, '_'));
  });
  const auto pixels = vga::render(s, font(), kAllOn);
  for (int r = 3; r <= 10; ++r) {
    for (int c = 9; c <= 22; ++c) ASSERT_TRUE(cellMatches(pixels, s, r, c, true));
  }
  // The roof is one unbroken red band 12 cells wide.
  for (int y = 2 * 16; y < 3 * 16; ++y) {
    for (int x = 9 * 9; x < 21 * 9; ++x) ASSERT_EQ(rgbAt(pixels, x, y), 0xAA0000u) << x << "," << y;
  }
  // The horizontal line (196) joins; the underscores leave a gap in the
  // ninth column of each cell.
  const int lineY = 8 * 16 + 7;
  for (int x = 9 * 9; x < 21 * 9; ++x) ASSERT_EQ(rgbAt(pixels, x, lineY), 0x55FF55u) << x;
  int underscoreY = -1;
  for (int y = 9 * 16; y < 10 * 16 && underscoreY < 0; ++y) {
    if (rgbAt(pixels, 9 * 9 + 1, y) == 0x55FF55u) underscoreY = y;
  }
  ASSERT_GE(underscoreY, 0);
  EXPECT_EQ(rgbAt(pixels, 9 * 9 + 8, underscoreY), 0x0000AAu);  // the blue background
}

TEST(RenderTest, BlinkingTextShowsInTheOnPhaseOnly) {
  const Screen s = vgatest::drawnScreen([](Console& con) {
    con.clearScreen();
    con.moveCursor(12, 20);
    con.setColours(16 + 14, 4);  // blinking yellow on red
    con.printLine("Auf Wiedersehen!");
    con.setColours(15, 0);
    con.printLine("steht still");
  });
  ASSERT_TRUE(s.at(12, 20).blink());
  const auto on = vga::render(s, font(), kAllOn);
  const auto off = vga::render(s, font(), kTextOff);
  for (int c = 20; c < 36; ++c) {
    ASSERT_TRUE(cellMatches(on, s, 12, c, true));
    ASSERT_TRUE(cellMatches(off, s, 12, c, false));
  }
  // Off: the line is a plain red bar; on: yellow glyphs on red.
  bool yellow = false;
  for (int y = 11 * 16; y < 12 * 16; ++y) {
    for (int x = 19 * 9; x < 35 * 9; ++x) {
      ASSERT_EQ(rgbAt(off, x, y), 0xAA0000u);
      yellow = yellow || rgbAt(on, x, y) == 0xFFFF55u;
    }
  }
  EXPECT_TRUE(yellow);
  // The line that does not blink looks the same in both phases.
  for (int c = 1; c <= 11; ++c) {
    ASSERT_TRUE(cellMatches(on, s, 13, c, true));
    ASSERT_TRUE(cellMatches(off, s, 13, c, false));
  }
}

TEST(RenderTest, BlinkAndCursorFollowTheVgaRates) {
  // Text: about 0.23 s on, 0.23 s off; cursor: about 0.11 s on and off.
  EXPECT_NEAR(static_cast<double>(vga::kBlinkHalf) / kSecond, 0.228, 0.003);
  EXPECT_NEAR(static_cast<double>(vga::kCursorHalf) / kSecond, 0.114, 0.002);
  struct Case {
    Nanos at;
    bool text;
    bool cursor;
  };
  for (const Case& c :
       {Case{0, true, true}, Case{vga::kCursorHalf - 1, true, true}, Case{vga::kCursorHalf, true, false},
        Case{vga::kBlinkHalf, false, true}, Case{vga::kBlinkHalf + vga::kCursorHalf, false, false},
        Case{2 * vga::kBlinkHalf, true, true}}) {
    EXPECT_EQ(vga::phasesAt(c.at), (vga::Phases{c.text, c.cursor})) << c.at;
  }
  EXPECT_EQ(vga::nextPhaseChange(10, true, true), vga::kCursorHalf);
  EXPECT_EQ(vga::nextPhaseChange(vga::kCursorHalf, true, false), vga::kBlinkHalf);
  EXPECT_EQ(vga::nextPhaseChange(10, false, false), kForever);
}

// The pixel rows of a cell drawn entirely in `rgb`.
std::vector<int> solidRows(const std::vector<std::uint32_t>& pixels, int row, int col, std::uint32_t rgb) {
  std::vector<int> rows;
  for (int y = 0; y < 16; ++y) {
    bool solid = true;
    for (int x = 0; x < 9; ++x) solid = solid && rgbAt(pixels, (col - 1) * 9 + x, (row - 1) * 16 + y) == rgb;
    if (solid) rows.push_back(y);
  }
  return rows;
}

TEST(RenderTest, CursorIsDrawnAsItsScanLines) {
  struct Case {
    int first;
    int last;
    std::vector<int> rows;
  };
  // The game's shape 3-5 and the insert shape 4-5 (scan lines of the older
  // 8-line cell, doubled onto the 16-line cell), the usual underline 6-7,
  // and a shape given in 16-line terms.
  const std::vector<Case> cases = {
      {3, 5, {6, 7, 8, 9, 10, 11}},
      {4, 5, {8, 9, 10, 11}},
      {6, 7, {12, 13, 14, 15}},
      {0, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {13, 14, {13, 14}},
      {12, 31, {12, 13, 14, 15}},
      {5, 3, {}},
  };
  for (const Case& c : cases) {
    const Screen s = vgatest::drawnScreen([&](Console& con) {
      con.clearScreen();
      con.setColours(7);
      con.printLine("Wohin? ");
      con.moveCursor(1, 8);
      con.showCursor(c.first, c.last);
    });
    const auto on = vga::render(s, font(), kAllOn);
    EXPECT_EQ(solidRows(on, 1, 8, 0xAAAAAA), c.rows) << c.first << "-" << c.last;
    EXPECT_TRUE(cellMatches(on, s, 1, 8, true, true));
    // Off phase and hidden: the cell as it is.
    EXPECT_TRUE(cellMatches(vga::render(s, font(), kCursorOff), s, 1, 8, true));
    Screen hidden = s;
    hidden.cursorVisible = false;
    EXPECT_TRUE(cellMatches(vga::render(hidden, font(), kAllOn), hidden, 1, 8, true));
  }
}

TEST(RenderTest, CursorTakesTheColourOfItsCellAndShowsAtTheWrapColumn) {
  const Screen s = vgatest::drawnScreen([](Console& con) {
    con.clearScreen();
    con.setColours(10, 1);
    con.showCursor(3, 5);
    con.writeText(std::string(80, 'x'));  // pending wrap: shown in column 80
  });
  ASSERT_EQ(s.shownCursorCol(), 80);
  const auto on = vga::render(s, font(), kAllOn);
  EXPECT_EQ(solidRows(on, 1, 80, 0x55FF55), (std::vector<int>{6, 7, 8, 9, 10, 11}));
  EXPECT_TRUE(cellMatches(on, s, 1, 80, true, true));
  EXPECT_TRUE(cellMatches(on, s, 1, 79, true));
}

TEST(RenderTest, CanvasKeepsUpWithChangesAsAFullRenderWould) {
  // Random edits, cursor moves and phases: the incrementally updated picture
  // must always equal a picture drawn from scratch.
  vga::Canvas canvas(font());
  Screen s;
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 200; ++step) {
    const int edits = pick(4) == 0 ? 300 : pick(5);
    for (int e = 0; e < edits; ++e) {
      s.at(1 + pick(25), 1 + pick(80)) =
          Cell{static_cast<std::uint8_t>(pick(256)), static_cast<std::uint8_t>(pick(256))};
    }
    if (pick(3) == 0) {
      s.cursorRow = 1 + pick(25);
      s.cursorCol = 1 + pick(80);
    }
    if (pick(5) == 0) s.cursorVisible = !s.cursorVisible;
    if (pick(6) == 0) {
      s.scanFirst = pick(8);
      s.scanLast = pick(8);
    }
    const vga::Phases phases{pick(2) == 0, pick(2) == 0};
    const std::vector<std::uint32_t> before = canvas.pixels();
    const auto changed = canvas.update(s, phases);
    ASSERT_EQ(canvas.pixels(), vga::render(s, font(), phases)) << "step " << step;
    // Only the rows reported as changed may differ (they are what the
    // window sends to its texture).
    const int first = changed ? changed->first : vga::kHeight;
    const int end = changed ? changed->second : vga::kHeight;
    for (int y = 0; y < vga::kHeight; ++y) {
      if (y >= first && y < end) continue;
      for (int x = 0; x < vga::kWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * vga::kWidth + static_cast<std::size_t>(x);
        ASSERT_EQ(canvas.pixels()[i], before[i]) << "step " << step << " row " << y;
      }
    }
  }
  // Nothing changed: nothing to draw.
  const vga::Phases same{true, true};
  canvas.update(s, same);
  EXPECT_FALSE(canvas.update(s, same).has_value());
}

}  // namespace
}  // namespace kavrek

namespace kavrek {
namespace {

TEST(RenderTest, BlinkingBlanksCostNoRedraws) {
  // A screen cleared in blinking colours looks the same in both phases: the
  // window need not wake up for them. A blinking letter does change.
  Screen s;
  for (Cell& c : s.cells) c = Cell{' ', makeAttr(15, 1, true)};
  s.at(5, 5) = Cell{219, makeAttr(3, 3, true)};  // foreground as background
  vga::Canvas canvas(vgatest::font());
  canvas.update(s, kAllOn);
  EXPECT_FALSE(canvas.anyBlinking());
  EXPECT_FALSE(canvas.update(s, kTextOff).has_value());
  s.at(10, 10) = Cell{'!', makeAttr(15, 1, true)};
  canvas.update(s, kTextOff);
  EXPECT_TRUE(canvas.anyBlinking());
  const auto turned = canvas.update(s, kAllOn);
  ASSERT_TRUE(turned.has_value());
  EXPECT_EQ(*turned, (std::pair{9 * 16, 10 * 16}));
}

}  // namespace
}  // namespace kavrek
