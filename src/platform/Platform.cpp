// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Platform.h"

namespace kavrek {

std::string Screen::rowText(int row) const {
  std::string out;
  out.reserve(kCols);
  // Columns count from 1, as at() expects; row must be 1-25. Attributes are dropped.
  for (int c = 1; c <= kCols; ++c) out += static_cast<char>(at(row, c).ch);
  return out;
}

}  // namespace kavrek
