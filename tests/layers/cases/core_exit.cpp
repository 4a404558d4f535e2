// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

void leave() { std::exit(0); }
