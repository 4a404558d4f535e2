// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

void say() { std::fputs("hello", stderr); }
