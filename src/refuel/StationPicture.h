// SPDX-License-Identifier: GPL-2.0-or-later
// The filling station of the refuelling game: a brown ground line across the
// screen and a picture of 243 block cells (pump with its panel, hose and the
// yellow car at the right edge), drawn once on the freshly cleared screen.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/Console.h"

namespace kavrek {

struct StationCell {
  int row;        // 8-21
  int column;     // 38-79
  int colour;     // foreground colour
  int character;  // code page 437; 219 is the full block
};

constexpr std::size_t kStationCellCount = 243;

// The picture told in words, and the rows it takes (the ground line included).
constexpr int kStationFirstRow = 8;
constexpr int kStationLastRow = 22;

// The picture in drawing order: row by row from the top, left to right.
const std::array<StationCell, kStationCellCount>& stationCells();

// Ground line (row 22, columns 1-79, brown), then every picture cell in table
// order. Sets only foreground colours; the background stays as the clearing
// left it.
void drawStation(Console& con);

}  // namespace kavrek
