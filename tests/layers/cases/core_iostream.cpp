// SPDX-License-Identifier: GPL-2.0-or-later
#include <iostream>

void say() {
  std::cout << "hello";
}
