// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/VgaRender.h"

#include <algorithm>

#include "platform/Contrast.h"

namespace kavrek::vga {

// Turns the text screen into pixels, whole through render() or by differences through Canvas. Both
// paint cells with drawCell() and then lay the cursor on top, because painting a cell overwrites
// all of its pixels. Time enters only as two on/off phases, on in even half-periods, with negative
// times counted as zero. Canvas compares each screen with the one it drew last, so its pixels and
// its remembered screen and phases have to change together.
Phases phasesAt(Nanos sinceStart) {
  if (sinceStart < 0) sinceStart = 0;
  return Phases{(sinceStart / kBlinkHalf) % 2 == 0, (sinceStart / kCursorHalf) % 2 == 0};
}

// The result is strictly later than the given time: exactly at kCursorHalf, the cursor's next
// change is 2 * kCursorHalf, so a caller sleeping until then does not wake at once for the same
// change.
Nanos nextPhaseChange(Nanos sinceStart, bool text, bool cursor) {
  if (sinceStart < 0) sinceStart = 0;
  Nanos next = kForever;
  if (text) next = std::min(next, (sinceStart / kBlinkHalf + 1) * kBlinkHalf);
  if (cursor) next = std::min(next, (sinceStart / kCursorHalf + 1) * kCursorHalf);
  return next;
}

std::optional<std::pair<int, int>> cursorRows(int scanFirst, int scanLast) {
  if (scanFirst < 0 || scanLast < 0 || scanFirst > scanLast) return std::nullopt;
  // Each old scan line covers two rows, so the last one ends on its second row: 6-7 becomes 12-15,
  // and 3-5 becomes 6-11.
  if (scanLast < 8) return std::pair{scanFirst * 2, scanLast * 2 + 1};
  if (scanFirst >= kCellHeight) return std::nullopt;
  return std::pair{scanFirst, std::min(scanLast, kCellHeight - 1)};
}

bool blinkShows(const VgaFont& font, const Cell& cell) {
  if (!cell.blink() || cell.fg() == cell.bg()) return false;
  // A glyph without a set bit paints only background, in the ninth column too, so both phases look
  // alike.
  for (std::uint8_t row : font.glyphs[cell.ch]) {
    if (row != 0) return true;
  }
  return false;
}

void drawCell(const VgaFont& font, const Cell& cell, bool blinkShown, int row, int col, std::uint32_t* pixels,
              bool contrast) {
  const std::uint32_t bg = pixelOf(cell.bg());
  const std::uint32_t ink =
      contrast ? 0xFF000000u | contrast::inkOf(cell.fg(), cell.bg()) : pixelOf(cell.fg());
  // The hidden phase paints the glyph in the background colour, so it takes precedence over the
  // contrast ink as well.
  const std::uint32_t fg = (cell.blink() && !blinkShown) ? bg : ink;
  const bool ninth = extendsNinthColumn(cell.ch);
  // Rows and columns count from 1. Row 2, column 3 starts at pixel 16 * 720 + 18 = 11538.
  std::uint32_t* top = pixels + static_cast<std::size_t>((row - 1) * kCellHeight) * kWidth +
                       static_cast<std::size_t>((col - 1) * kCellWidth);
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint8_t bits = font.glyphs[cell.ch][static_cast<std::size_t>(y)];
    std::uint32_t* line = top + static_cast<std::size_t>(y) * kWidth;
    for (int x = 0; x < 8; ++x) line[x] = ((bits >> (7 - x)) & 1) ? fg : bg;
    line[8] = (ninth && (bits & 1)) ? fg : bg;
  }
}

void drawCursor(const Screen& screen, std::uint32_t* pixels, bool contrast) {
  const auto rows = cursorRows(screen.scanFirst, screen.scanLast);
  if (!screen.cursorVisible || !rows) return;
  // The row is clamped before the cell is looked up, so an out-of-range cursor row still lands on
  // the screen.
  const int row = std::clamp(screen.cursorRow, 1, Screen::kRows);
  const int col = screen.shownCursorCol();
  const Cell& under = screen.at(row, col);
  const std::uint32_t fg =
      contrast ? 0xFF000000u | contrast::inkOf(under.fg(), under.bg()) : pixelOf(under.fg());
  std::uint32_t* top = pixels + static_cast<std::size_t>((row - 1) * kCellHeight) * kWidth +
                       static_cast<std::size_t>((col - 1) * kCellWidth);
  for (int y = rows->first; y <= rows->second; ++y) {
    std::fill_n(top + static_cast<std::size_t>(y) * kWidth, kCellWidth, fg);
  }
}

std::vector<std::uint32_t> render(const Screen& screen, const VgaFont& font, Phases phases, bool contrast) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c)
      drawCell(font, screen.at(r, c), phases.text, r, c, pixels.data(), contrast);
  }
  if (phases.cursor) drawCursor(screen, pixels.data(), contrast);
  return pixels;
}

namespace {

bool cursorDrawn(const Screen& s, Phases p) {
  return s.cursorVisible && p.cursor && cursorRows(s.scanFirst, s.scanLast).has_value();
}

bool sameCursor(const Screen& a, const Screen& b) {
  return a.cursorRow == b.cursorRow && a.shownCursorCol() == b.shownCursorCol() &&
         a.scanFirst == b.scanFirst && a.scanLast == b.scanLast;
}

int clampedRow(const Screen& s) {
  return std::clamp(s.cursorRow, 1, Screen::kRows);
}
int clampedCol(const Screen& s) {
  return s.shownCursorCol();
}

}  // namespace

// Only a reference to the font is kept, so the font must outlive the canvas.
Canvas::Canvas(const VgaFont& font) : font_(font), pixels_(static_cast<std::size_t>(kWidth) * kHeight) {}

std::optional<std::pair<int, int>> Canvas::update(const Screen& screen, Phases phases) {
  int firstRow = Screen::kRows + 1;
  int lastRow = 0;
  auto touched = [&](int row) {
    firstRow = std::min(firstRow, row);
    lastRow = std::max(lastRow, row);
  };

  // Before the first update and after invalidate(), the remembered screen says nothing about the
  // pixels, so no old cursor is taken from it.
  const bool wasDrawn = valid_ && cursorDrawn(last_, lastPhases_);
  const bool nowDrawn = cursorDrawn(screen, phases);
  // A cursor hidden both before and now may move without costing any drawing.
  bool cursorMoved = !valid_ || wasDrawn != nowDrawn || (nowDrawn && !sameCursor(screen, last_));
  const bool textTurned = !valid_ || phases.text != lastPhases_.text;

  bool blinking = false;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      // Worked out for every cell, not just those redrawn, because anyBlinking() answers for the
      // whole screen.
      const bool shows = cell.blink() && blinkShows(font_, cell);
      blinking = blinking || shows;
      if (!valid_ || cell != last_.at(r, c) || (textTurned && shows)) {
        drawCell(font_, cell, phases.text, r, c, pixels_.data(), contrast_);
        touched(r);
        // Redrawing the cell under the cursor has just wiped the cursor out, so it must be drawn
        // again even if it has not moved.
        if (nowDrawn && r == clampedRow(screen) && c == clampedCol(screen)) cursorMoved = true;
      }
    }
  }
  if (cursorMoved) {
    // The old cursor is erased before the new one is drawn. In the reverse order, a cursor that
    // only changed shape within its cell would be erased again.
    if (wasDrawn) {
      const int r = clampedRow(last_);
      const int c = clampedCol(last_);
      drawCell(font_, screen.at(r, c), phases.text, r, c, pixels_.data(), contrast_);
      touched(r);
    }
    if (nowDrawn) {
      drawCursor(screen, pixels_.data(), contrast_);
      touched(clampedRow(screen));
    }
  }

  valid_ = true;
  anyBlinking_ = blinking;
  last_ = screen;
  lastPhases_ = phases;
  if (lastRow == 0) return std::nullopt;
  // Touched text rows become a half-open pixel range: row 3 alone gives 32 and 48. Untouched rows
  // between two touched ones are included.
  return std::pair{(firstRow - 1) * kCellHeight, lastRow * kCellHeight};
}

}  // namespace kavrek::vga
