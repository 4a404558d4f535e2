// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/Renderer.h"

#include <algorithm>
#include <array>
#include <climits>

#include "platform/Contrast.h"
#include "platform/Cp437.h"
#include "platform/messages/Messages.h"

namespace kavrek::term {
namespace {

// Turns character screens into strings of terminal escape sequences, leaving it to the caller to
// send them. renderFrame() compares how each cell looks in two frames and emits only the
// differences, while tracking the colours and cursor position the terminal has after each write.
// Passing the same TerminalColours to successive calls carries the colours from frame to frame.
// The helpers translate colours and cursor scan lines into what the chosen mode and style
// understand, and the notice functions build messages that are drawn outside the frame comparison.
constexpr std::array<std::uint32_t, 16> kVga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The PC numbers its colours blue-green-red, the terminal red-green-blue.
constexpr std::array<int, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Digits are collected lowest first and then copied out in reverse; the do loop makes 0 come out
// as "0". n must not be negative, as the remainder would then give characters below '0'.
void number(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && len < 11);
  while (len > 0) out += buf[--len];
}

// What a cell looks like in a given blink phase.
struct Look {
  char32_t glyph;
  int fg;
  int bg;
  friend bool operator==(const Look&, const Look&) = default;
};

// The phase is applied before looks are compared, so a flip of the phase redraws blinking cells
// and leaves steady ones alone.
Look lookOf(const Cell& c, bool blinkOn) {
  Look l{cp437::toUnicode(c.ch), c.fg(), c.bg()};
  if (c.blink() && !blinkOn) l.glyph = U' ';  // the hidden phase shows the background only
  return l;
}

void rgbParams(std::string& out, std::uint32_t rgb, bool background) {
  out += background ? "48;2;" : "38;2;";
  number(out, static_cast<int>(rgb >> 16));
  out += ';';
  number(out, static_cast<int>((rgb >> 8) & 0xFF));
  out += ';';
  number(out, static_cast<int>(rgb & 0xFF));
}

void colourParams(std::string& out, int colour, bool background, ColourMode mode) {
  switch (mode) {
    case ColourMode::TrueColour: rgbParams(out, kVga[static_cast<std::size_t>(colour)], background); return;
    case ColourMode::Palette256:
      out += background ? "48;5;" : "38;5;";
      number(out, palette256(colour));
      return;
    case ColourMode::Ansi16: {
      const int ansi = kAnsiOrder[static_cast<std::size_t>(colour & 7)];
      if (background) {
        number(out, 40 + ansi);
      } else {
        number(out, (colour >= 8 ? 90 : 30) + ansi);
      }
      return;
    }
  }
}

void moveTo(std::string& out, int row, int col) {
  out += "\x1b[";
  number(out, row);
  out += ';';
  number(out, col);
  out += 'H';
}

void cursorShape(std::string& out, const Screen& s, CursorStyle style) {
  if (style == CursorStyle::LinuxConsole) {
    out += "\x1b[?";
    number(out, cursorShapeLinux(s.scanFirst, s.scanLast));
    out += 'c';
  } else {
    out += "\x1b[";
    number(out, cursorShapeVt(s.scanFirst, s.scanLast));
    out += " q";
  }
}

int shapeOf(const Screen& s, CursorStyle style) {
  return style == CursorStyle::LinuxConsole ? cursorShapeLinux(s.scanFirst, s.scanLast)
                                            : cursorShapeVt(s.scanFirst, s.scanLast);
}

}  // namespace

std::uint32_t vgaColour(int colour) {
  return kVga[static_cast<std::size_t>(colour & 15)];
}

namespace {

// The fixed part of the 256-colour palette (a 6 x 6 x 6 cube and 24 greys)
// searched for the entry nearest to a VGA colour.
int nearestPaletteEntry(std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  static constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  int best = 16;
  long bestDistance = LONG_MAX;
  auto consider = [&](int index, int cr, int cg, int cb) {
    const long d = static_cast<long>(cr - r) * (cr - r) + static_cast<long>(cg - g) * (cg - g) +
                   static_cast<long>(cb - b) * (cb - b);
    // Strictly less, so the first of equally near entries wins. 0xAA5500 is (170, 85, 0); the
    // nearest cube levels are 175, 95 and 0, giving 16 + 3 * 36 + 1 * 6 = 130. 0xAAAAAA is nearer
    // to grey 168, entry 248, than to the cube's 175.
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  };
  for (int i = 0; i < 216; ++i) {
    consider(16 + i, kLevels[static_cast<std::size_t>(i / 36)], kLevels[static_cast<std::size_t>(i / 6 % 6)],
             kLevels[static_cast<std::size_t>(i % 6)]);
  }
  for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  return best;
}

}  // namespace

std::uint32_t palette256Colour(int entry) {
  static constexpr std::array<std::uint32_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  if (entry >= 232) {
    const auto v = static_cast<std::uint32_t>(8 + 10 * (entry - 232));
    return v << 16 | v << 8 | v;
  }
  if (entry >= 16) {
    const int i = entry - 16;
    return kLevels[static_cast<std::size_t>(i / 36)] << 16 |
           kLevels[static_cast<std::size_t>(i / 6 % 6)] << 8 | kLevels[static_cast<std::size_t>(i % 6)];
  }
  return kVga[static_cast<std::size_t>(entry & 15)];
}

// Channels further apart than this make a colour's family.
constexpr int kFamilyGap = 40;

int contrastPalette256(int fg, int bg) {
  const int paperEntry = palette256(bg & 7);
  const std::uint32_t paper = palette256Colour(paperEntry);
  const int plain = palette256(fg);
  // Ink the colour of its paper shows nothing, and stays so.
  if (kVga[static_cast<std::size_t>(fg & 15)] == kVga[static_cast<std::size_t>(bg & 7)]) return plain;
  const std::uint32_t lifted = contrast::inkOf(fg & 15, bg & 7);
  if (lifted == kVga[static_cast<std::size_t>(fg & 15)] &&
      contrast::ratio(palette256Colour(plain), paper) >= contrast::kLeast)
    return plain;
  // The entry nearest to the lifted colour among those that stand out from
  // the paper as it is shown and keep its family: a channel clearly above
  // another stays above it (a red stays a red, not a grey).
  const std::array<int, 3> want = {static_cast<int>(lifted >> 16), static_cast<int>((lifted >> 8) & 0xFF),
                                   static_cast<int>(lifted & 0xFF)};
  int best = plain;
  long bestDistance = LONG_MAX;
  bool bestFamily = false;
  for (int entry = 16; entry < 256; ++entry) {
    const std::uint32_t c = palette256Colour(entry);
    if (contrast::ratio(c, paper) < contrast::kLeast) continue;
    const std::array<int, 3> has = {static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF),
                                    static_cast<int>(c & 0xFF)};
    bool family = true;
    long d = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      d += static_cast<long>(has[i] - want[i]) * (has[i] - want[i]);
      for (std::size_t j = 0; j < 3; ++j) {
        if (want[i] > want[j] + kFamilyGap && has[i] <= has[j]) family = false;
      }
    }
    // (Where the palette has no such entry, standing out comes first.)
    if ((family && !bestFamily) || (family == bestFamily && d < bestDistance)) {
      bestDistance = d;
      bestFamily = family;
      best = entry;
    }
  }
  return best;
}

int palette256(int colour) {
  // Searched once, on the first call, and then only looked up.
  static const std::array<int, 16> kTable = [] {
    std::array<int, 16> t{};
    for (int c = 0; c < 16; ++c)
      t[static_cast<std::size_t>(c)] = nearestPaletteEntry(kVga[static_cast<std::size_t>(c)]);
    return t;
  }();
  return kTable[static_cast<std::size_t>(colour & 15)];
}

int cursorShapeVt(int first, int last) {
  // The game's normal cursor (lines 3 to 5) reaches the middle of the cell
  // and shows as a block; the thinner insert-mode cursor (4 to 5) and the
  // usual underline (6 to 7) as an underline.
  if (first > last || first <= 3) return 1;
  // In this sequence 1 selects a blinking block and 3 a blinking underline.
  return 3;
}

// Only the first line decides the height, and the tests run from tallest to thinnest: 3 to 5 gives
// 4, 6 to 7 gives 2. The last line matters only when it lies above the first, which counts as a
// full block.
int cursorShapeLinux(int first, int last) {
  if (first > last || first <= 1) return 6;  // full block
  if (first == 2) return 5;                  // two thirds
  if (first == 3) return 4;                  // lower half
  if (first <= 5) return 3;                  // lower third
  return 2;                                  // underline
}

bool hasBlinkingCells(const Screen& screen, int rows) {
  for (int r = 1; r <= rows && r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      if (screen.at(r, c).blink()) return true;
    }
  }
  return false;
}

std::string renderFrame(const Screen* previous, bool previousBlinkOn, const Screen& next, bool blinkOn,
                        const RenderOptions& options, TerminalColours* colours) {
  std::string out;
  const bool full = previous == nullptr;
  const int rows = options.rows < 1 ? 1 : options.rows > Screen::kRows ? Screen::kRows : options.rows;
  if (full) out += "\x1b[0m\x1b[H\x1b[2J";

  // What the terminal holds as we go: its colours and its cursor (-1: unknown).
  int sgrFg = -1, sgrBg = -1;
  if (colours != nullptr && !full) {
    sgrFg = colours->fg;
    sgrBg = colours->bg;
  }
  int atRow = full ? 1 : -1, atCol = full ? 1 : -1;
  bool drew = false;

  // With the high-contrast choice the text's colour depends on its
  // background too.
  const bool contrast = options.contrast && options.colours != ColourMode::Ansi16;
  auto put = [&](const Look& l) {
    if (l.fg != sgrFg || l.bg != sgrBg) {
      out += "\x1b[";
      const bool fgAgain = l.fg != sgrFg || contrast;
      if (fgAgain && contrast && options.colours == ColourMode::Palette256) {
        out += "38;5;";
        number(out, contrastPalette256(l.fg, l.bg));
      } else if (fgAgain && contrast) {
        rgbParams(out, contrast::inkOf(l.fg, l.bg), false);
      } else if (fgAgain) {
        colourParams(out, l.fg, false, options.colours);
      }
      if (fgAgain && l.bg != sgrBg) out += ';';
      if (l.bg != sgrBg) colourParams(out, l.bg, true, options.colours);
      out += 'm';
      sgrFg = l.fg;
      sgrBg = l.bg;
    }
    if (l.glyph < 0x80) {
      out += static_cast<char>(l.glyph);
    } else {
      out += cp437::utf8(l.glyph);
    }
    ++atCol;
    if (atCol > Screen::kCols) atCol = -1;  // at the right margin: position unknown
  };

  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Look l = lookOf(next.at(r, c), blinkOn);
      if (!full && l == lookOf(previous->at(r, c), previousBlinkOn)) continue;
      if (atRow != r || atCol != c) {
        // A short gap of plain characters in the current colours costs less
        // to write again than a cursor move.
        bool refill = atRow == r && atCol > 0 && atCol < c && c - atCol <= 4;
        for (int g = atCol; refill && g < c; ++g) {
          const Look gl = lookOf(next.at(r, g), blinkOn);
          refill = gl.glyph < 0x80 && gl.fg == sgrFg && gl.bg == sgrBg;
        }
        if (refill) {
          for (int g = atCol; g < c; ++g) put(lookOf(next.at(r, g), blinkOn));
        } else if (atRow == r && atCol > 0 && atCol < c) {
          out += "\x1b[";
          if (c - atCol > 1) number(out, c - atCol);
          out += 'C';
          atCol = c;
        } else {
          moveTo(out, r, c);
          atRow = r;
          atCol = c;
        }
      }
      put(l);
      drew = true;
    }
  }

  const int curRow = next.cursorRow < 1 ? 1 : next.cursorRow > rows ? rows : next.cursorRow;
  const int curCol = next.shownCursorCol();
  const bool wasVisible = !full && previous->cursorVisible;
  if (next.cursorVisible) {
    const bool moved =
        full || !wasVisible || previous->cursorRow != next.cursorRow || previous->shownCursorCol() != curCol;
    if ((drew || moved) && (atRow != curRow || atCol != curCol)) moveTo(out, curRow, curCol);
    if (!wasVisible || shapeOf(*previous, options.cursor) != shapeOf(next, options.cursor)) {
      cursorShape(out, next, options.cursor);
    }
    if (!wasVisible) out += "\x1b[?25h";
  } else if (full || previous->cursorVisible) {
    out += "\x1b[?25l";
  }
  if (colours != nullptr) {
    colours->fg = sgrFg;
    colours->bg = sgrBg;
  }
  return out;
}

namespace {

// Characters of a UTF-8 text (continuation bytes not counted).
int characters(std::string_view s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
  return n;
}

// The first `n` characters of a UTF-8 text.
std::string_view firstCharacters(std::string_view s, int n) {
  std::size_t i = 0;
  int seen = 0;
  for (; i < s.size(); ++i) {
    // Stops at the first byte of character n + 1, so no character is split. With n = 1 and a
    // two-byte letter followed by "a", it stops at i = 2 and returns both bytes. The result points
    // into s, which must outlive it.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) break;
  }
  return s.substr(0, i);
}

// Control characters (C0, DEL and the C1 range's UTF-8 forms) as blanks, so
// that a message cannot send sequences of its own.
std::string printable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
      // Two bytes become one blank, so the character count stays the same. From 0xA0 on, the
      // second byte belongs to a printable character.
      out += ' ';
      ++i;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

}  // namespace

// Breaks only at spaces, and runs of them collapse to one. A word longer than the width is cut
// into full pieces and its rest starts the next line: width 5 turns "ab cdefghij kl" into "ab",
// "cdefg", "hij", "kl".
std::vector<std::string> wrapWords(std::string_view text, int width) {
  // With a width of 0 the splitting loop below would take empty pieces for ever.
  if (width < 1) width = 1;
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t end = std::min(text.find(' ', i), text.size());
    // Only trailing spaces were left.
    if (end == i) break;
    std::string_view word = text.substr(i, end - i);
    i = end;
    if (!line.empty() && characters(line) + 1 + characters(word) <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    while (characters(word) > width) {
      const std::string_view part = firstCharacters(word, width);
      lines.emplace_back(part);
      word.remove_prefix(part.size());
    }
    line = std::string(word);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// This wipes the last frame from the terminal, so the next renderFrame() needs a null previous to
// bring every cell back.
std::string renderSizeNotice(int cols, int rows) {
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  const std::string paragraphs[] = {
      messages::tr("Kavrek needs a terminal of at least 80 x 24 characters."),
      messages::format("This one has %d x %d: please make the window larger.", cols, rows),
      messages::tr("The game goes on meanwhile."),
  };
  int row = 1;
  for (const std::string& paragraph : paragraphs) {
    for (const std::string& line : wrapWords(paragraph, cols)) {
      // What does not fit is dropped, rather than moving below the bottom row.
      if (row > rows) return out;
      moveTo(out, row, 1);
      out += line;
      ++row;
    }
  }
  return out;
}

std::string renderNoticeRow(std::string_view utf8, int row, int cols) {
  // Saves the cursor and colours, restored by the matching sequence at the end, so what
  // renderFrame() assumes about the terminal still holds afterwards. The literal is in two parts
  // because a 7 straight after \x1b would be read as another hex digit.
  std::string out =
      "\x1b"
      "7";
  moveTo(out, row, 1);
  out += "\x1b[0m\x1b[2K";
  if (!utf8.empty()) {
    out += "\x1b[2m";
    // A notice longer than the row ends in an ellipsis, so the player knows
    // there is more; the whole text is printed again when the game ends.
    const std::string text = printable(utf8);
    // At least 2, leaving room for one character and the ellipsis. With 10 columns, a text of 15
    // characters shows 9 and the ellipsis.
    const int width = cols < 2 ? 2 : cols;
    const std::string_view whole = firstCharacters(text, width);
    if (whole.size() == text.size()) {
      out += whole;
    } else {
      out += firstCharacters(text, width - 1);
      out += "\u2026";
    }
    out += "\x1b[0m";
  }
  out +=
      "\x1b"
      "8";
  return out;
}

std::string renderNoticeTitle(std::string_view utf8) {
  std::string out = "\x1b]2;";
  // An escape or bell character in the text would end the title sequence early, hence the blanks.
  out += printable(utf8);
  out += "\x1b\\";
  return out;
}

}  // namespace kavrek::term
