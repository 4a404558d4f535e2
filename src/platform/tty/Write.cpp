// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tty/Write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kavrek::tty {

// Keeps writing from where the last partial write ended, and sleeps in poll without a time limit
// while a non-blocking descriptor is full.
bool writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, -1) < 0 && errno != EINTR) return false;
        // After an interrupted poll `revents` is still 0, so the write is simply tried again.
        if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        continue;
      }
      return false;  // EIO, EPIPE: the terminal went away
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace kavrek::tty
