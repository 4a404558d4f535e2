// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/VgaTestSupport.h"

#include <optional>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "game/Game.h"
#include "platform/KeyCodes.h"
#include "platform/sim/Script.h"
#include "platform/sim/SimPlatform.h"
#include "shell/TitleMenu.h"
#include "support/SimGame.h"

namespace kavrek::vgatest {

// Supplies the picture tests with a font, screens to draw and the means to judge the pixels.
// Screens come from running real console or menu code on a SimPlatform and copying what it shows;
// a test renders such a screen, and cellMatches works out each pixel's colour again from the
// cell's attribute and the font, reading the picture through rgbAt. The font is loaded once per
// process, so a failed load is reported only in the test that first asks for it, and later callers
// get the empty font.
const VgaFont& font() {
  static const std::optional<VgaFont> loaded = [] {
    std::string error;
    auto f = loadVgaFont(fontSearchPaths(), error);
    if (!f) ADD_FAILURE() << error;
    return f;
  }();
  static const VgaFont empty{};
  return loaded ? *loaded : empty;
}

Screen titleScreen() {
  test::SimGame g;
  Script script{g.sim};
  Screen shot{};
  // Once the menu is up, keep its screen and leave through "Beenden".
  script.check("Beenden", [&](SimPlatform& s) { shot = s.shown(); })
      .then({keys::kDown, keys::kDown, keys::kEnter});
  // The script has to be set up before this call, since the menu runs inside it; shot is filled by
  // the callback during the run, so it is copied out only afterwards.
  EXPECT_EQ(runTitleMenu(g.game), Next::Quit);
  return shot;
}

Screen drawnScreen(const std::function<void(Console&)>& draw) {
  SimPlatform sim;
  Console con{sim};
  draw(con);
  con.pumpUntil(sim.now());
  return sim.shown();
}

std::uint32_t rgbAt(const std::vector<std::uint32_t>& pixels, int x, int y) {
  // Pixels lie row by row and nothing checks the range: x = 720 would read the first pixel of the
  // next row. The mask drops the top byte, so only the colour is compared.
  return pixels[static_cast<std::size_t>(y) * vga::kWidth + static_cast<std::size_t>(x)] & 0xFFFFFFu;
}

::testing::AssertionResult cellMatches(const std::vector<std::uint32_t>& pixels, const Screen& screen,
                                       int row, int col, bool blinkShown, bool skipCursor) {
  const Cell& cell = screen.at(row, col);
  // Bits 0-3 are the text colour, 4-6 the background and 7 the blinking: attribute 0xCE gives text
  // 14 on background 4, blinking.
  const std::uint32_t fg = kExpectedRgb[static_cast<std::size_t>(cell.attr & 0x0F)];
  const std::uint32_t bg = kExpectedRgb[static_cast<std::size_t>((cell.attr >> 4) & 0x07)];
  const bool blinking = (cell.attr & 0x80) != 0;
  const bool lineChar = cell.ch >= 192 && cell.ch <= 223;
  const bool cursorCell = screen.cursorRow == row && screen.shownCursorCol() == col;
  const auto cursor = vga::cursorRows(screen.scanFirst, screen.scanLast);
  for (int y = 0; y < 16; ++y) {
    // Both ends of the pair are inclusive: the shape 3-5, drawn on rows 6 to 11, still leaves rows
    // 0-5 and 12-15 to be checked.
    if (skipCursor && cursorCell && cursor && y >= cursor->first && y <= cursor->second) continue;
    for (int x = 0; x < 9; ++x) {
      const bool ink = x < 8 ? font().pixel(cell.ch, y, x) : (lineChar && font().pixel(cell.ch, y, 7));
      const std::uint32_t want = ink && (!blinking || blinkShown) ? fg : bg;
      const std::uint32_t got = rgbAt(pixels, (col - 1) * 9 + x, (row - 1) * 16 + y);
      if (got != want) {
        return ::testing::AssertionFailure()
               << "cell " << row << "," << col << " (char " << int{cell.ch} << ", attr " << int{cell.attr}
               << ") pixel " << x << "," << y << ": " << std::hex << got << " instead of " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kavrek::vgatest
