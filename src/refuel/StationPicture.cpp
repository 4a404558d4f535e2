// SPDX-License-Identifier: GPL-2.0-or-later
#include "refuel/StationPicture.h"

namespace kavrek {
namespace {

constexpr int kBlock = 219;

// The picture as runs of neighbouring cells of one colour on one row.
struct Run {
  int row;
  int firstColumn;
  int lastColumn;
  int colour;
};

// clang-format off
// Colours: 0 black, 4 red, 7 light grey, 8 dark grey, 14 yellow, 15 white.
constexpr std::array<Run, 46> kRuns = {{
    {8, 44, 59, 0},                                                  // above the hose
    {9, 45, 45, 0},   {9, 46, 61, 8},                                // hose, top
    {10, 45, 45, 0},  {10, 46, 46, 8},  {10, 58, 59, 0},  {10, 61, 61, 8},
    {11, 38, 51, 7},  {11, 58, 59, 0},  {11, 61, 61, 8},             // pump top
    {12, 38, 39, 7},  {12, 40, 49, 15}, {12, 50, 51, 7},  {12, 58, 59, 0}, {12, 61, 61, 8},
    {13, 38, 39, 7},  {13, 40, 49, 15}, {13, 50, 51, 7},  {13, 58, 59, 0}, {13, 61, 61, 8},
    {14, 38, 39, 7},  {14, 40, 49, 15}, {14, 50, 51, 7},  {14, 58, 59, 0}, {14, 61, 61, 8},
    {15, 38, 39, 7},  {15, 40, 49, 15}, {15, 50, 51, 7},  {15, 58, 59, 0}, {15, 61, 61, 8},
    {16, 38, 51, 7},  {16, 61, 61, 8},
    {17, 38, 51, 7},  {17, 61, 66, 8},
    {18, 38, 51, 7},  {18, 66, 66, 8},  {18, 74, 79, 14},             // car roof
    {19, 38, 51, 7},  {19, 66, 66, 8},  {19, 73, 73, 4},  {19, 74, 79, 14},
    {20, 38, 51, 7},  {20, 66, 71, 8},  {20, 72, 72, 0},  {20, 73, 79, 14},
    {21, 38, 51, 7},                                                 // pump foot
}};
// clang-format on

constexpr std::array<StationCell, kStationCellCount> expandRuns() {
  std::array<StationCell, kStationCellCount> cells{};
  std::size_t n = 0;
  for (const Run& run : kRuns) {
    for (int col = run.firstColumn; col <= run.lastColumn; ++col) {
      cells[n++] = StationCell{run.row, col, run.colour, kBlock};  // overflow fails the build
    }
  }
  return cells;
}

constexpr std::size_t cellsInRuns() {
  std::size_t n = 0;
  for (const Run& run : kRuns) n += static_cast<std::size_t>(run.lastColumn - run.firstColumn + 1);
  return n;
}

constexpr std::array<StationCell, kStationCellCount> kCells = expandRuns();

// Row by row, left to right: every cell strictly after the one before it,
// so no two cells share a position.
constexpr bool inDrawingOrder() {
  for (std::size_t i = 1; i < kCells.size(); ++i) {
    const StationCell& a = kCells[i - 1];
    const StationCell& b = kCells[i];
    if (b.row < a.row || (b.row == a.row && b.column <= a.column)) return false;
  }
  return true;
}

static_assert(cellsInRuns() == kStationCellCount);
static_assert(inDrawingOrder());
static_assert(kCells.front().row == 8 && kCells.back().row == 21);

}  // namespace

const std::array<StationCell, kStationCellCount>& stationCells() {
  return kCells;
}

void drawStation(Console& con) {
  const std::string block = characterString(kBlock);
  for (int col = 1; col <= 79; ++col) {
    con.setColours(6);
    con.moveCursor(22, col);
    con.printLine(block);
  }
  for (const StationCell& cell : kCells) {
    con.moveCursor(cell.row, cell.column);
    con.setColours(cell.colour);
    con.printLine(characterString(cell.character));
  }
}

}  // namespace kavrek
