// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

const char* home() { return std::getenv("HOME"); }
