// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Contrast.h"

#include <algorithm>
#include <cmath>

namespace kavrek::contrast {
namespace {

double linear(std::uint32_t channel) {
  const double c = static_cast<double>(channel) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// `rgb` mixed with `towards` (0 or 0xFFFFFF), a share t of 0 to 1 of it.
std::uint32_t mix(std::uint32_t rgb, std::uint32_t towards, double t) {
  std::uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const double a = static_cast<double>((rgb >> shift) & 0xFF);
    const double b = static_cast<double>((towards >> shift) & 0xFF);
    const auto c = static_cast<std::uint32_t>(std::lround(a + (b - a) * t));
    out |= c << shift;
  }
  return out;
}

}  // namespace

double luminance(std::uint32_t rgb) {
  return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) +
         0.0722 * linear(rgb & 0xFF);
}

double ratio(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t ink(std::uint32_t inkRgb, std::uint32_t paper) {
  if (inkRgb == paper || ratio(inkRgb, paper) >= kLeast) return inkRgb;
  // Towards whichever of white and black stands further from the paper:
  // one of them always gives more than 4.5:1.
  const std::uint32_t towards = ratio(0xFFFFFF, paper) >= ratio(0x000000, paper) ? 0xFFFFFF : 0x000000;
  // The least share that is enough, in steps of 1/256.
  for (int step = 1; step <= 256; ++step) {
    const std::uint32_t c = mix(inkRgb, towards, step / 256.0);
    if (ratio(c, paper) >= kLeast) return c;
  }
  return towards;
}

std::uint32_t inkOf(int fg, int bg) {
  return ink(kPalette[static_cast<std::size_t>(fg & 15)], kPalette[static_cast<std::size_t>(bg & 7)]);
}

}  // namespace kavrek::contrast
