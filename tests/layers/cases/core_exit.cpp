// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdlib>

void leave() {
  std::exit(0);
}
