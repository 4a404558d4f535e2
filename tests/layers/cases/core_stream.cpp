// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>

void say() {
  std::fputs("hello", stderr);
}
