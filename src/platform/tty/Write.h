// SPDX-License-Identifier: GPL-2.0-or-later
// Writing to the terminal from the game and from signal handlers alike.
#pragma once

#include <cstddef>

namespace kavrek::tty {

// Writes all `n` bytes to `fd`, retrying after interruptions and partial
// writes. A terminal left non-blocking by another program is waited for
// while it is full, so no frame is ever cut short. False once the terminal
// has gone away. Async-signal-safe.
bool writeAll(int fd, const char* p, std::size_t n);

}  // namespace kavrek::tty
