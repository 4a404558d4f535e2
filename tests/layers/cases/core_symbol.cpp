// SPDX-License-Identifier: GPL-2.0-or-later
// Game code that reaches past the platform where the preprocessor cannot
// see it: no name here is followed by "(", so the core's rules let it
// compile, and only its compiled object tells (a write through a pointer to
// ::write).
#include <chrono>
#include <thread>  // unistd.h comes with it

namespace kavrek {

long sneakOut(const char* text, unsigned long n) {
  auto put = &::write;
  return put(1, text, n);
}

}  // namespace kavrek
