// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <map>

#include "RefuelRig.h"
#include "refuel/StationPicture.h"

namespace kavrek::test {
namespace {

class StationPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.con.setColours(7, 0);
    rig.con.clearScreen();
    drawStation(rig.con);
  }
  RefuelRig rig;
};

TEST_F(StationPictureTest, GroundLineIsSeventyNineBrownBlocks) {
  for (int col = 1; col <= 79; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(rig.cell(22, col).ch, 219);
    EXPECT_EQ(rig.cell(22, col).fg(), 6);
    EXPECT_EQ(rig.cell(22, col).bg(), 0);
  }
  EXPECT_EQ(rig.cell(22, 80).ch, ' ');
}

TEST_F(StationPictureTest, PictureHoldsExactly243CellsRightOfColumn37) {
  int blocks = 0;
  for (int row = 1; row <= 21; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell& c = rig.cell(row, col);
      if (col <= 37 || col == 80 || row < 8) {
        EXPECT_EQ(c.ch, ' ') << row << "," << col;
      }
      if (c.ch == 219) ++blocks;
    }
  }
  EXPECT_EQ(blocks, 243);
  // Nothing scrolled and nothing below the ground line.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(rig.cell(23, col).ch, ' ');
  // The colour left is the last cell's, the pump's foot; no background was set.
  EXPECT_EQ(rig.con.foreground(), 7);
  EXPECT_EQ(rig.con.background(), 0);
}

TEST_F(StationPictureTest, CellsOfPumpHoseAndCar) {
  struct Expect {
    int row, col, colour;
  };
  const Expect cells[] = {
      {8, 44, 0},  {8, 59, 0},   {9, 45, 0},  {9, 46, 8},   {9, 61, 8},   {10, 46, 8},  {10, 58, 0},
      {11, 38, 7}, {11, 51, 7},  {12, 39, 7}, {12, 40, 15}, {15, 49, 15}, {15, 50, 7},  {16, 61, 8},
      {17, 61, 8}, {17, 66, 8},  {18, 66, 8}, {18, 74, 14}, {19, 73, 4},  {19, 79, 14}, {20, 71, 8},
      {20, 72, 0}, {20, 73, 14}, {21, 38, 7}, {21, 51, 7},
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(testing::Message() << e.row << "," << e.col);
    EXPECT_EQ(rig.cell(e.row, e.col).ch, 219);
    EXPECT_EQ(rig.cell(e.row, e.col).fg(), e.colour);
    EXPECT_EQ(rig.cell(e.row, e.col).bg(), 0);
  }
  // Gaps: between pump and hose, inside the hose's bend, left of the car.
  for (auto [row, col] :
       {std::pair{9, 62}, {10, 47}, {10, 60}, {16, 52}, {18, 67}, {18, 73}, {19, 72}, {21, 52}}) {
    EXPECT_EQ(rig.cell(row, col).ch, ' ') << row << "," << col;
  }
}

TEST_F(StationPictureTest, BlocksOfEachColourAsThePictureHasThem) {
  // Black, red, light grey, dark grey, yellow and white blocks, counted on
  // the drawn screen.
  std::map<int, int> perColour;
  for (int row = 1; row <= 21; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (rig.cell(row, col).ch == 219) ++perColour[rig.cell(row, col).fg()];
    }
  }
  const std::map<int, int> expected = {{0, 31}, {4, 1}, {7, 114}, {8, 38}, {14, 19}, {15, 40}};
  EXPECT_EQ(perColour, expected);
}

}  // namespace
}  // namespace kavrek::test
