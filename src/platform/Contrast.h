// SPDX-License-Identifier: GPL-2.0-or-later
// The high-contrast choice, off unless asked for: every pair of text colour
// and background colour the game uses made to stand at least 4.5:1 apart
// (the contrast ratio of the web's accessibility guidelines), each text
// colour keeping its family: it is only lightened (mixed with white) on a
// dark background or darkened (mixed with black) on a light one, so red
// stays a red and blue a blue. A cell whose text has the colour of its
// background is drawn to show nothing, and stays so.
#pragma once

#include <array>
#include <cstdint>

namespace kavrek::contrast {

// 0xRRGGBB of the 16 text colours.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline constexpr double kLeast = 4.5;

// The relative luminance of an sRGB colour (0 black to 1 white), and the
// ratio of two colours' (1 to 21).
double luminance(std::uint32_t rgb);
double ratio(std::uint32_t a, std::uint32_t b);

// The text colour `ink` as the high-contrast choice shows it on `paper`
// (both 0xRRGGBB): itself where it stands out enough, else mixed with white
// or black, as little as gives kLeast. Ink the colour of its paper is kept.
std::uint32_t ink(std::uint32_t ink, std::uint32_t paper);

// The same for the game's colour numbers (text 0-15, background 0-7).
std::uint32_t inkOf(int fg, int bg);

}  // namespace kavrek::contrast
