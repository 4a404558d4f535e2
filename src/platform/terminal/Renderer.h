// SPDX-License-Identifier: GPL-2.0-or-later
// The 25 x 80 cell screen as terminal output: the bytes that bring a terminal
// from one shown frame to the next. Pure, so the output can be checked in a
// terminal emulator library without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::term {

// How colours reach the terminal: the VGA palette in 24-bit colour, its
// nearest entries of the 256-colour palette, or the 16 ANSI colours.
enum class ColourMode { Ansi16, Palette256, TrueColour };

// How the cursor shape is set: the usual DECSCUSR, or the Linux console's own.
enum class CursorStyle { Vt, LinuxConsole };

struct RenderOptions {
  ColourMode colours = ColourMode::TrueColour;
  CursorStyle cursor = CursorStyle::Vt;
  // Rows drawn from the top. The game never writes row 25, so 24 suffice.
  int rows = 24;
  // The high-contrast choice (platform/Contrast.h): each text colour made
  // to stand out from its background, in 24-bit and 256-colour modes.
  bool contrast = false;
};

// Blinking characters are shown for 16 and hidden for 16 frames of the
// 70 Hz display: about 0.23 s each.
constexpr Nanos kBlinkHalfPeriod = 16 * kSecond / 70;
inline bool blinkOnAt(Nanos t) {
  return (t / kBlinkHalfPeriod) % 2 == 0;
}
inline Nanos nextBlinkChange(Nanos t) {
  return (t / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod;
}

// The VGA palette as 0xRRGGBB, by colour number 0-15.
std::uint32_t vgaColour(int colour);
// The 256-colour palette entry closest to a colour number.
int palette256(int colour);
// A 256-colour palette entry (16-255 as xterm sets them; 0-15 taken as the
// VGA colours) as 0xRRGGBB.
std::uint32_t palette256Colour(int entry);
// The high-contrast choice in the 256-colour palette: for text colour `fg`
// (0-15) on background `bg` (0-7), the entry nearest to the lifted colour
// that stands at least 4.5:1 from the background's own entry (the plain
// entry where that already does and the colour needs no lifting).
int contrastPalette256(int fg, int bg);

// The cursor shape for a range of scan lines (DECSCUSR number: 1 blinking
// block for a tall cursor reaching the middle of the cell, 3 blinking
// underline for a low one), and the Linux console's size number (2 underline
// to 6 full block).
int cursorShapeVt(int first, int last);
int cursorShapeLinux(int first, int last);

// The colours the terminal is known to hold between frames (colour numbers;
// -1 where unknown, after a reset or anything else that may have changed
// them).
struct TerminalColours {
  int fg = -1;
  int bg = -1;
  void forget() { fg = bg = -1; }
};

// Bytes that change a terminal showing `previous` (drawn in blink phase
// `previousBlinkOn`) into `next` in phase `blinkOn`: only the cells that look
// different, then the cursor. With no previous frame the whole screen is
// drawn from a cleared terminal. An unchanged frame gives no bytes.
// `colours`, when given, is what the terminal holds before and after: a
// colour it already holds is not sent again.
std::string renderFrame(const Screen* previous, bool previousBlinkOn, const Screen& next, bool blinkOn,
                        const RenderOptions& options, TerminalColours* colours = nullptr);

// True when a blinking character is on the drawn rows.
bool hasBlinkingCells(const Screen& screen, int rows = 24);

// The notice shown instead of the game while the terminal is smaller than
// 80 x 24: a cleared screen and a short request, wrapped at word breaks to
// the width there is.
std::string renderSizeNotice(int cols, int rows);

// A message of the program's own (UTF-8) on a row below the game, dim, cut
// to `cols` characters, with the cursor and colours put back as they were
// (DECSC / DECRC). An empty text clears the row.
std::string renderNoticeRow(std::string_view utf8, int row, int cols);

// The same message in the terminal's title (OSC 2), control characters
// dropped.
std::string renderNoticeTitle(std::string_view utf8);

// The words of `text` in lines of at most `width` characters (UTF-8 counted
// by characters); a word longer than a line is cut.
std::vector<std::string> wrapWords(std::string_view text, int width);

}  // namespace kavrek::term
