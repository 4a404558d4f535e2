// SPDX-License-Identifier: GPL-2.0-or-later
// How the window draws the text screen, as the VGA did in its 80 x 25 colour
// text mode: cells of 9 x 16 pixels (720 x 400), the 16-colour palette, the
// ninth column, blinking text and the blinking cursor. Pure functions from
// cells to pixels, so that what the player sees can be checked without a
// display.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "platform/vga/VgaFont.h"

namespace kavrek::vga {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kWidth = Screen::kCols * kCellWidth;    // 720
constexpr int kHeight = Screen::kRows * kCellHeight;  // 400

// 0xRRGGBB of the 16 text colours.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// A pixel as the window's texture holds it (0xAARRGGBB, opaque).
constexpr std::uint32_t pixelOf(int colour) {
  return 0xFF000000u | kPalette[static_cast<std::size_t>(colour & 15)];
}

// The display's refresh in this mode (28.322 MHz / (900 x 449) = 70.09 Hz).
// The cursor changes every 8 frames, blinking text every 16: about 0.11 s
// and 0.23 s on, as long off.
constexpr Nanos kFrame = 900LL * 449 * kSecond / 28'322'000;
constexpr Nanos kCursorHalf = 8 * kFrame;
constexpr Nanos kBlinkHalf = 16 * kFrame;

// Where the two blinkers stand at a time counted from when the display came
// on: blinking text shown (true) or drawn in its background colour, the
// cursor drawn or not.
struct Phases {
  bool text = true;
  bool cursor = true;
  friend bool operator==(const Phases&, const Phases&) = default;
};
Phases phasesAt(Nanos sinceStart);
// The next time after `sinceStart` at which a blinker changes: the cursor's
// when `cursor` is set, the text's when `text` is set; kForever if neither.
Nanos nextPhaseChange(Nanos sinceStart, bool text, bool cursor);

// The pixel rows of the cell that the cursor covers, first and last (0-15),
// or nothing when the shape shows no cursor (first after last). The game's
// shapes count in the 8 scan lines of the older adapters (3-5, 4-5 in insert
// mode, 6-7 the usual underline); such a shape, both lines below 8, is
// doubled onto the 16-line cell as the VGA's BIOS does. Larger values are
// taken as lines of the 16-line cell and clipped to it.
std::optional<std::pair<int, int>> cursorRows(int scanFirst, int scanLast);

// Whether the ninth pixel column of a character repeats its eighth (the line
// and block characters 192-223, so they join up) or shows the background.
constexpr bool extendsNinthColumn(std::uint8_t ch) {
  return ch >= 192 && ch <= 223;
}

// Whether a blinking cell looks different in its two phases (a blinking
// blank, or a foreground the colour of the background, does not).
bool blinkShows(const VgaFont& font, const Cell& cell);

// Draws one cell (without the cursor) into a kWidth x kHeight picture.
// `contrast`: the high-contrast choice (platform/Contrast.h).
void drawCell(const VgaFont& font, const Cell& cell, bool blinkShown, int row, int col, std::uint32_t* pixels,
              bool contrast = false);
// Draws the cursor over its cell, in the cell's foreground colour.
void drawCursor(const Screen& screen, std::uint32_t* pixels, bool contrast = false);

// The whole screen as the display shows it in the given phases:
// kWidth x kHeight pixels, row by row.
std::vector<std::uint32_t> render(const Screen& screen, const VgaFont& font, Phases phases,
                                  bool contrast = false);

// Keeps a picture up to date with as little drawing as possible: only cells
// that changed since the last update, blinking cells when the text phase
// turns, and the cursor's cells.
class Canvas {
 public:
  explicit Canvas(const VgaFont& font);

  // Brings the picture to `screen` in `phases`. Returns the rows of pixels
  // that changed (first, one past last), or nothing if none did.
  std::optional<std::pair<int, int>> update(const Screen& screen, Phases phases);
  // Draws everything again at the next update.
  void invalidate() { valid_ = false; }
  // The high-contrast choice on or off (drawn anew at the next update).
  void setContrast(bool on) {
    if (on != contrast_) valid_ = false;
    contrast_ = on;
  }

  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  // Whether any cell of the last screen visibly blinks (only then does the
  // text phase matter).
  bool anyBlinking() const { return anyBlinking_; }

 private:
  const VgaFont& font_;
  std::vector<std::uint32_t> pixels_;
  Screen last_{};
  Phases lastPhases_{};
  bool valid_ = false;
  bool anyBlinking_ = false;
  bool contrast_ = false;
};

}  // namespace kavrek::vga
