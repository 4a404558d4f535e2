// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdlib>

// Returns the environment's own string for HOME, null when unset.
const char* home() {
  return std::getenv("HOME");
}
