// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

void say() { std::cout << "hello"; }
