// SPDX-License-Identifier: GPL-2.0-or-later
#include "GameBinary.h"

namespace kavrek::testing {

std::string gameBinary() {
  return KAVREK_BINARY;
}

}  // namespace kavrek::testing
