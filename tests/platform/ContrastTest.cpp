// SPDX-License-Identifier: GPL-2.0-or-later
// The high-contrast choice over the whole palette: every pair of text and
// background colour stands at least 4.5:1 apart, a pair that already did is
// left alone, each text colour keeps its family (its hue, and the order of
// its red, green and blue), and text in its background's colour stays
// unseen. The game's own colours stay as they are without the choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Contrast.h"

namespace kavrek::contrast {
namespace {

int channel(std::uint32_t rgb, int i) {
  return static_cast<int>((rgb >> (16 - 8 * i)) & 0xFF);
}

// The hue in degrees, or -1 for a grey.
double hue(std::uint32_t rgb) {
  const double r = channel(rgb, 0), g = channel(rgb, 1), b = channel(rgb, 2);
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi - lo < 1) return -1;
  double h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2 + (b - r) / (hi - lo) : 4 + (r - g) / (hi - lo);
  h *= 60;
  return h < 0 ? h + 360 : h;
}

TEST(Contrast, EveryPairOfThePaletteStandsOutAndKeepsItsFamily) {
  int lifted = 0;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      SCOPED_TRACE(::testing::Message() << "text " << fg << " on " << bg);
      const std::uint32_t was = kPalette[static_cast<std::size_t>(fg)];
      const std::uint32_t paper = kPalette[static_cast<std::size_t>(bg)];
      const std::uint32_t is = inkOf(fg, bg);
      if (was == paper) {
        EXPECT_EQ(is, was) << "drawn to be unseen";
        continue;
      }
      EXPECT_GE(ratio(is, paper), kLeast);
      if (ratio(was, paper) >= kLeast) {
        EXPECT_EQ(is, was) << "stood out already";
        continue;
      }
      ++lifted;
      // Only lightened or only darkened, never more than needed.
      const bool lighter = luminance(is) > luminance(was);
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lighter ? channel(is, i) >= channel(was, i) : channel(is, i) <= channel(was, i));
      }
      if (hue(was) >= 0) {
        EXPECT_NEAR(hue(is), hue(was), 3.0);
      }
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          if (channel(was, i) > channel(was, j)) {
            EXPECT_GE(channel(is, i), channel(is, j));
          }
        }
      }
    }
  }
  EXPECT_GT(lifted, 0);
}

TEST(Contrast, TheGamesPairsThatStoodTooCloseAreLifted) {
  struct Case {
    const char* name;
    int fg, bg;
    double before;  // the game's own ratio
  };
  const Case cases[] = {
      {"Thanks for playing!!!, light red on light grey", 12, 7, 1.35},
      {"the chant's second line, red on black", 4, 0, 2.71},
      {"the chant's first line, light blue on black", 9, 0, 4.13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t paper = kPalette[static_cast<std::size_t>(c.bg)];
    EXPECT_NEAR(ratio(kPalette[static_cast<std::size_t>(c.fg)], paper), c.before, 0.01);
    EXPECT_GE(ratio(inkOf(c.fg, c.bg), paper), kLeast);
    EXPECT_LT(ratio(inkOf(c.fg, c.bg), paper), kLeast + 0.5) << "no more than needed";
  }
}

}  // namespace
}  // namespace kavrek::contrast
