// SPDX-License-Identifier: GPL-2.0-or-later
// What the VGA picture's tests and the window's share: the console font, screens made by the real
// game on the simulated platform, and a check of one cell's pixels against
// the cell model.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "platform/Platform.h"
#include "platform/vga/VgaFont.h"
#include "platform/vga/VgaRender.h"

namespace kavrek::vgatest {

// The font the window uses (console-data's 8x16 VGA font); fails the test
// when it is not installed.
const VgaFont& font();

// The text colours as 0xRRGGBB, written out here once more so that a wrong
// entry in the renderer's table shows.
constexpr std::array<std::uint32_t, 16> kExpectedRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The title screen exactly as the real title menu shows it.
Screen titleScreen();

// The RGB of a pixel of a kWidth x kHeight picture (x, y from the top left).
std::uint32_t rgbAt(const std::vector<std::uint32_t>& pixels, int x, int y);

// Checks every pixel of cell (row, col) of `pixels` against the cell model:
// the glyph's pixels in the foreground colour (the background colour while
// a blinking cell is in its off phase), the rest in the background colour,
// the ninth column as the eighth for the line characters 192-223. The
// cursor's cell is checked without its cursor rows when `skipCursor` is set.
::testing::AssertionResult cellMatches(const std::vector<std::uint32_t>& pixels, const Screen& screen,
                                       int row, int col, bool blinkShown, bool skipCursor = false);

// Runs `draw` on a fresh console on the simulated platform and returns the
// screen it shows.
Screen drawnScreen(const std::function<void(Console&)>& draw);

}  // namespace kavrek::vgatest
