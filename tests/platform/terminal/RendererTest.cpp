// SPDX-License-Identifier: GPL-2.0-or-later
// The renderer's bytes fed into a terminal emulator: what the emulator then
// shows must be the cell screen, in the right colours, with the cursor where
// and how the game put it.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "Emulator.h"
#include "platform/Contrast.h"
#include "platform/Cp437.h"
#include "platform/terminal/Renderer.h"

namespace kavrek::term {
namespace {

using kavrek::testing::Emulator;

// The terminal's colour number for a PC colour number in 16-colour mode.
int ansiIndex(int colour) {
  static constexpr std::array<int, 8> kOrder = {0, 4, 2, 6, 1, 5, 3, 7};  // blue and red swap places
  return kOrder[static_cast<std::size_t>(colour & 7)] + (colour >= 8 ? 8 : 0);
}

// Every drawn cell of the emulator against the screen as it should look.
void expectShows(const Emulator& e, const Screen& s, bool blinkOn, ColourMode mode) {
  int bad = 0;
  for (int r = 1; r <= 24 && bad < 5; ++r) {
    for (int c = 1; c <= 80 && bad < 5; ++c) {
      const Cell& want = s.at(r, c);
      const VTermScreenCell got = e.cell(r, c);
      const char32_t glyph = want.blink() && !blinkOn ? U' ' : cp437::toUnicode(want.ch);
      const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
      bool ok = shown == glyph && !got.attrs.bold && !got.attrs.blink;
      switch (mode) {
        case ColourMode::TrueColour:
          ok = ok && VTERM_COLOR_IS_RGB(&got.fg) && e.rgb(got.fg) == vgaColour(want.fg()) &&
               VTERM_COLOR_IS_RGB(&got.bg) && e.rgb(got.bg) == vgaColour(want.bg());
          break;
        case ColourMode::Palette256:
          ok = ok && VTERM_COLOR_IS_INDEXED(&got.fg) && got.fg.indexed.idx == palette256(want.fg()) &&
               VTERM_COLOR_IS_INDEXED(&got.bg) && got.bg.indexed.idx == palette256(want.bg());
          break;
        case ColourMode::Ansi16:
          ok = ok && VTERM_COLOR_IS_INDEXED(&got.fg) && got.fg.indexed.idx == ansiIndex(want.fg()) &&
               VTERM_COLOR_IS_INDEXED(&got.bg) && got.bg.indexed.idx == ansiIndex(want.bg());
          break;
      }
      if (!ok) {
        ++bad;
        ADD_FAILURE() << "cell " << r << "," << c << ": wants char " << int(want.ch) << " attr "
                      << int(want.attr) << ", shows U+" << std::hex << int(shown) << std::dec;
      }
    }
  }
  if (s.cursorVisible) {
    EXPECT_EQ(e.cursor(), std::make_pair(s.cursorRow > 24 ? 24 : s.cursorRow, s.cursorCol));
    EXPECT_TRUE(e.cursorVisible);
    EXPECT_EQ(e.cursorShape,
              s.scanFirst <= 3 ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_TRUE(e.cursorBlink);
  } else {
    EXPECT_FALSE(e.cursorVisible);
  }
}

void put(Screen& s, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char ch : text) s.at(row, col++) = Cell{static_cast<std::uint8_t>(ch), attr};
}

// Something like the title screen, with every colour and some odd bytes.
Screen sample() {
  Screen s;
  put(s, 1, 1, "  _  __      ", makeAttr(15, 0, false));
  put(s, 2, 30, "Kavrek", makeAttr(9, 0, false));
  put(s, 7, 10, "-- Menü --"_cp, makeAttr(15, 0, false));
  put(s, 12, 10, "-- Start --", makeAttr(15, 0, true));
  for (int c = 0; c < 16; ++c) put(s, 20, 1 + c * 5, "\xdb\xdb ab", makeAttr(c, 7 - c % 8, false));
  for (int b = 0; b < 8; ++b) put(s, 21, 1 + b * 10, "äöüßÄÖÜ"_cp, makeAttr(15 - b, b, false));
  put(s, 22, 1, std::string("\x00\x01\x7f\xff", 4), makeAttr(7, 0, false));
  put(s, 24, 71, "Zeit:  65.0", makeAttr(14, 1, false));  // up to the last column
  s.cursorRow = 13;
  s.cursorCol = 25;
  s.cursorVisible = true;
  s.scanFirst = 3;
  s.scanLast = 5;
  return s;
}

const ColourMode kModes[] = {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16};

TEST(Renderer, WholeScreenInEveryColourMode) {
  for (ColourMode mode : kModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    Emulator e(24, 80);  // exactly the game's rows: nothing may scroll
    const Screen s = sample();
    e.feed(renderFrame(nullptr, true, s, true, {mode}));
    expectShows(e, s, true, mode);
    EXPECT_EQ(e.scrolled, 0);
    EXPECT_EQ(e.rowText(7).substr(0, 23), "         -- Menü --   ");
    EXPECT_EQ(e.glyph(20, 1), U'█');
    EXPECT_EQ(e.glyph(22, 2), U'☺');
  }
}

// With the high-contrast choice every drawn cell shows its text in the
// lifted colour for its background, the background as it was, and the
// emulator's colours stand 4.5:1 apart wherever the game's pair differs
// (a screen drawn in pieces, so that colours carry over between frames).
TEST(Renderer, HighContrastLiftsEveryPairInTheTerminal) {
  Emulator e(24, 80);
  RenderOptions options{ColourMode::TrueColour};
  options.contrast = true;
  Screen s = sample();
  e.feed(renderFrame(nullptr, true, s, true, options));
  Screen next = s;
  put(next, 5, 1, "Thanks for playing!!!", makeAttr(12, 7, false));
  put(next, 6, 1, "Und jetzt sind wir leider eingesperrt", makeAttr(4, 0, false));
  e.feed(renderFrame(&s, true, next, true, options));
  int checked = 0;
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& want = next.at(r, c);
      const VTermScreenCell got = e.cell(r, c);
      ASSERT_TRUE(VTERM_COLOR_IS_RGB(&got.fg) && VTERM_COLOR_IS_RGB(&got.bg)) << r << "," << c;
      EXPECT_EQ(e.rgb(got.bg), vgaColour(want.bg())) << r << "," << c;
      EXPECT_EQ(e.rgb(got.fg), contrast::inkOf(want.fg(), want.bg())) << r << "," << c;
      if (vgaColour(want.fg()) != vgaColour(want.bg())) {
        EXPECT_GE(contrast::ratio(e.rgb(got.fg), e.rgb(got.bg)), contrast::kLeast) << r << "," << c;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000);
  // Without it, the game's own light red on light grey.
  Emulator plain(24, 80);
  plain.feed(renderFrame(nullptr, true, next, true, {ColourMode::TrueColour}));
  EXPECT_EQ(plain.rgb(plain.cell(5, 1).fg), vgaColour(12));
}

// The 256-colour palette as terminals commonly define it (libvterm's own
// cube differs, so it cannot judge this).
std::uint32_t commonPalette(int index) {
  static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto g = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return g << 16 | g << 8 | g;
  }
  const int i = index - 16;
  return static_cast<std::uint32_t>(kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6]);
}

TEST(Renderer, PaletteColoursAreCloseToTheVgaOnes) {
  for (int c = 0; c < 16; ++c) {
    ASSERT_GE(palette256(c), 16);  // the first 16 follow the user's theme
    const std::uint32_t a = commonPalette(palette256(c)), b = vgaColour(c);
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      EXPECT_LE(d < 0 ? -d : d, 12) << "colour " << c;
    }
  }
  EXPECT_EQ(vgaColour(6), 0xAA5500u);  // brown, not dark yellow
}

// The high-contrast choice in a 256-colour terminal, over every pair of the
// palette: each text colour at least 4.5:1 from its background as the
// terminal shows them, its plain entry where that already stood out and
// needed no lifting; on black and blue also close to the lifted colour and
// in its family (the order of its channels kept); and what the renderer
// sends.
TEST(Renderer, HighContrastInThePaletteStandsOutAndKeepsItsFamily) {
  int lifted = 0;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      SCOPED_TRACE(std::to_string(fg) + " on " + std::to_string(bg));
      const int entry = contrastPalette256(fg, bg);
      ASSERT_GE(entry, 16);
      EXPECT_EQ(palette256Colour(entry), commonPalette(entry));
      const std::uint32_t ink = commonPalette(entry), paper = commonPalette(palette256(bg));
      if (vgaColour(fg) == vgaColour(bg)) {
        EXPECT_EQ(entry, palette256(fg)) << "unseen text stays unseen";
        continue;
      }
      EXPECT_GE(contrast::ratio(ink, paper), contrast::kLeast);
      const std::uint32_t want = contrast::inkOf(fg, bg);
      if (want == vgaColour(fg) &&
          contrast::ratio(commonPalette(palette256(fg)), paper) >= contrast::kLeast) {
        EXPECT_EQ(entry, palette256(fg));
        continue;
      }
      ++lifted;
      // The palette's cube is coarse: on the light and middle backgrounds
      // not every colour has an entry both dark enough and of its family.
      if (bg > 1) continue;
      auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
      for (int shift : {16, 8, 0}) {
        const int d = channel(ink, shift) - channel(want, shift);
        EXPECT_LE(d < 0 ? -d : d, 48) << "channel " << shift;
      }
      for (int a : {16, 8, 0}) {
        for (int b : {16, 8, 0}) {
          if (channel(want, a) > channel(want, b) + 40) {
            EXPECT_GT(channel(ink, a), channel(ink, b));
          }
        }
      }
    }
  }
  EXPECT_GT(lifted, 0);

  Emulator e(24, 80);
  RenderOptions options{ColourMode::Palette256};
  options.contrast = true;
  Screen s = sample();
  put(s, 5, 1, "Thanks for playing!!!", makeAttr(12, 7, false));
  put(s, 6, 1, "Und jetzt sind wir leider eingesperrt", makeAttr(4, 0, false));
  e.feed(renderFrame(nullptr, true, s, true, options));
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& want = s.at(r, c);
      const VTermScreenCell got = e.cell(r, c);
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.fg) && VTERM_COLOR_IS_INDEXED(&got.bg)) << r << "," << c;
      EXPECT_EQ(got.fg.indexed.idx, contrastPalette256(want.fg(), want.bg())) << r << "," << c;
      EXPECT_EQ(got.bg.indexed.idx, palette256(want.bg())) << r << "," << c;
    }
  }
  EXPECT_NE(contrastPalette256(12, 7), palette256(12)) << "light red on light grey is lifted";
}

TEST(Renderer, UnchangedFrameSendsNothing) {
  Screen s = sample();
  EXPECT_EQ(renderFrame(&s, true, s, true, {}), "");
  EXPECT_EQ(renderFrame(&s, false, s, false, {}), "");
  s.cursorVisible = false;
  EXPECT_EQ(renderFrame(&s, true, s, true, {ColourMode::Ansi16}), "");
  // Without blinking cells the phase does not matter either.
  Screen plain;
  EXPECT_EQ(renderFrame(&plain, true, plain, false, {}), "");
}

// Random changes, drawn with and without the terminal's colours carried
// from frame to frame; now and then something else resets the terminal's
// colours and the front end forgets them.
TEST(Renderer, ChangesAreDrawnExactly) {
  for (const bool keepColours : {false, true})
    for (ColourMode mode : kModes) {
      SCOPED_TRACE(std::string(keepColours ? "colours kept, " : "") + std::to_string(static_cast<int>(mode)));
      std::mt19937 rng(7);
      auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
      TerminalColours colours;
      TerminalColours* kept = keepColours ? &colours : nullptr;
      Emulator e;
      Screen shown = sample();
      bool phase = true;
      e.feed(renderFrame(nullptr, phase, shown, phase, {mode}, kept));
      for (int step = 0; step < 200; ++step) {
        Screen next = shown;
        const int kind = pick(10);
        if (kind < 6) {  // a few cells
          for (int n = pick(12); n >= 0; --n) {
            next.at(1 + pick(24), 1 + pick(80)) =
                Cell{static_cast<std::uint8_t>(pick(256)), static_cast<std::uint8_t>(pick(256))};
          }
        } else if (kind < 8) {  // a printed line in one colour
          const int row = 1 + pick(24), col = 1 + pick(60);
          const auto attr = static_cast<std::uint8_t>(pick(256));
          for (int c = col; c < col + 1 + pick(20); ++c)
            next.at(row, c) = Cell{static_cast<std::uint8_t>('a' + pick(26)), attr};
        } else if (kind == 8) {  // scrolled up
          for (int r = 1; r < 24; ++r) {
            for (int c = 1; c <= 80; ++c) next.at(r, c) = next.at(r + 1, c);
          }
          for (int c = 1; c <= 80; ++c) next.at(24, c) = Cell{' ', 0x07};
        }
        if (pick(3) == 0) {
          next.cursorRow = 1 + pick(24);
          next.cursorCol = 1 + pick(80);
          next.cursorVisible = pick(4) != 0;
          next.scanFirst = pick(2) ? 3 : 4;
          next.scanLast = 5;
        }
        if (keepColours && pick(8) == 0) {
          e.feed("\x1b[0;37;41m");  // someone else's colours
          colours.forget();
        }
        const bool nextPhase = pick(3) != 0 ? phase : !phase;
        e.feed(renderFrame(&shown, phase, next, nextPhase, {mode}, kept));
        expectShows(e, next, nextPhase, mode);
        if (::testing::Test::HasFailure()) return;
        shown = next;
        phase = nextPhase;
      }
      EXPECT_EQ(e.scrolled, 0);
    }
}

TEST(Renderer, BlinkPhaseRedrawsOnlyBlinkingCells) {
  Screen s = sample();  // "-- Start --" blinks
  Emulator e;
  e.feed(renderFrame(nullptr, true, s, true, {}));
  EXPECT_EQ(e.glyph(12, 13), U'S');
  const std::string off = renderFrame(&s, true, s, false, {});
  e.feed(off);
  expectShows(e, s, false, ColourMode::TrueColour);
  EXPECT_EQ(e.glyph(12, 13), U' ');
  EXPECT_EQ(e.glyph(7, 13), U'M');
  // One colour change, one move, eleven cells and the cursor back in place.
  EXPECT_LT(off.size(), 60u) << off;
  e.feed(renderFrame(&s, false, s, true, {}));
  EXPECT_EQ(e.glyph(12, 13), U'S');
  EXPECT_TRUE(hasBlinkingCells(s));
  EXPECT_FALSE(hasBlinkingCells(Screen{}));
}

TEST(Renderer, CursorShapesOfTheGame) {
  Screen s = sample();
  Emulator e;
  e.feed(renderFrame(nullptr, true, s, true, {}));
  EXPECT_EQ(e.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);  // lines 3-5
  Screen insert = s;
  insert.scanFirst = 4;  // line input in insert mode
  e.feed(renderFrame(&s, true, insert, true, {}));
  EXPECT_EQ(e.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_TRUE(e.cursorBlink);
  Screen hidden = insert;
  hidden.cursorVisible = false;
  hidden.scanFirst = hidden.scanLast = 0;
  e.feed(renderFrame(&insert, true, hidden, true, {}));
  EXPECT_FALSE(e.cursorVisible);
  e.feed(renderFrame(&hidden, true, s, true, {}));
  EXPECT_TRUE(e.cursorVisible);
  EXPECT_EQ(e.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(e.cursor(), std::make_pair(13, 25));

  EXPECT_NE(cursorShapeLinux(3, 5), cursorShapeLinux(4, 5));
  const std::string console =
      renderFrame(nullptr, true, s, true, {ColourMode::Ansi16, CursorStyle::LinuxConsole});
  EXPECT_NE(console.find("\x1b[?4c"), std::string::npos);
  EXPECT_EQ(console.find(" q"), std::string::npos);
}

// Countdown steps: after the first, which sets the display's colours, each
// one digit in the colours the terminal already holds costs a cursor move
// and the digit, nothing more.
TEST(Renderer, ColoursTheTerminalHoldsAreNotSentAgain) {
  const auto countdown = [](const char* text) {
    Screen s;
    for (int c = 70; c <= 80; ++c) s.at(5, c) = Cell{static_cast<std::uint8_t>(text[c - 70]), 0x0F};
    return s;
  };
  const Screen steps[] = {countdown("Zeit: 64.9 "), countdown("Zeit: 64.8 "), countdown("Zeit: 64.7 "),
                          countdown("Zeit: 64.6 ")};
  for (ColourMode mode : kModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    Emulator e(25, 80);
    TerminalColours colours;
    e.feed(renderFrame(nullptr, true, steps[0], true, {mode}, &colours));
    e.feed(renderFrame(&steps[0], true, steps[1], true, {mode}, &colours));
    EXPECT_EQ(colours.fg, 15);
    EXPECT_EQ(colours.bg, 0);
    const std::string tick = renderFrame(&steps[1], true, steps[2], true, {mode}, &colours);
    EXPECT_EQ(tick, "\x1b[5;79H7");
    e.feed(tick);
    expectShows(e, steps[2], true, mode);
    // Once forgotten (after a resume, say), the colours are sent again.
    colours.forget();
    e.feed("\x1b[0m");
    const std::string resent = renderFrame(&steps[2], true, steps[3], true, {mode}, &colours);
    EXPECT_GT(resent.size(), tick.size()) << "colours sent";
    e.feed(resent);
    expectShows(e, steps[3], true, mode);
  }
}

TEST(Renderer, SizeNoticeFitsTheSmallWindow) {
  Emulator e(20, 60);
  e.feed("\x1b[5;1Hleft over from before");
  e.feed(renderSizeNotice(60, 20));
  EXPECT_NE(e.rowText(1).find("at least 80 x 24"), std::string::npos) << e.rowText(1);
  EXPECT_NE(e.rowText(2).find("60 x 20"), std::string::npos) << e.rowText(2);
  for (int r = 4; r <= 20; ++r) EXPECT_EQ(e.rowText(r), std::string(60, ' ')) << r;
  EXPECT_FALSE(e.cursorVisible);
}

// However narrow the window, every word of the notice can be read: it is
// wrapped at word breaks, never cut at the right margin.
TEST(Renderer, SizeNoticeWrapsToTheWidth) {
  const std::string words =
      "Kavrek needs a terminal of at least 80 x 24 characters. This one has {size}: please make the window "
      "larger. The game goes on meanwhile.";
  for (const auto& [cols, rows] : {std::pair{79, 24}, {53, 24}, {50, 24}, {30, 20}, {20, 12}}) {
    SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
    Emulator e(rows, cols);
    e.feed(renderSizeNotice(cols, rows));
    std::string shown;
    for (int r = 1; r <= rows; ++r) {
      std::string line = e.rowText(r);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line.empty()) continue;
      EXPECT_NE(line.back(), '-');
      if (!shown.empty()) shown += ' ';
      shown += line;
    }
    std::string want = words;
    want.replace(want.find("{size}"), 6, std::to_string(cols) + " x " + std::to_string(rows));
    EXPECT_EQ(shown, want);
    EXPECT_EQ(e.scrolled, 0);
  }
}

TEST(Renderer, WordWrapping) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 13, {"one two three"}},
      {"  spaced   out  ", 6, {"spaced", "out"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"für Größe", 5, {"für", "Größe"}},  // counted by characters, not bytes
      {"", 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrapWords(c.text, c.width), c.lines);
  }
}

// The program's notice on the row below the game: dim, cut to the width
// with an ellipsis, and the game's cursor and colours exactly as they were.
TEST(Renderer, NoticeRowLeavesTheGameAsItWas) {
  Screen s = sample();
  Emulator e(25, 80);
  TerminalColours colours;
  e.feed(renderFrame(nullptr, true, s, true, {}, &colours));
  const auto cursor = e.cursor();
  e.feed(renderNoticeRow("no sound: \x1b[31mthe audio device is busy " + std::string(80, 'x'), 25, 80));
  EXPECT_EQ(e.rowText(25).substr(0, 40), "no sound:  [31mthe audio device is busy ");
  EXPECT_EQ(e.glyph(25, 79), U'x');
  EXPECT_EQ(e.glyph(25, 80), U'\u2026') << "a cut notice says so";
  EXPECT_EQ(e.cursor(), cursor);
  EXPECT_EQ(e.scrolled, 0);
  // The next frame, drawn in the colours the terminal holds, comes out right.
  Screen next = s;
  next.at(3, 3) = Cell{'Q', s.at(24, 80).attr};
  e.feed(renderFrame(&s, true, next, true, {}, &colours));
  expectShows(e, next, true, ColourMode::TrueColour);

  // One that fits is shown whole, with no ellipsis, even at exactly the width.
  e.feed(renderNoticeRow(std::string(80, 'y'), 25, 80));
  EXPECT_EQ(e.rowText(25), std::string(80, 'y'));

  e.feed(renderNoticeRow("", 25, 80));
  EXPECT_EQ(e.rowText(25), std::string(80, ' '));
  EXPECT_EQ(e.cursor(), cursor);
}

TEST(Renderer, NoticeTitleCarriesNoSequences) {
  EXPECT_EQ(renderNoticeTitle("Kavrek: no sound"), "\x1b]2;Kavrek: no sound\x1b\\");
  EXPECT_EQ(renderNoticeTitle("a\x07"
                              "b\x1b\\c"),
            "\x1b]2;a b \\c\x1b\\");
}

}  // namespace
}  // namespace kavrek::term
