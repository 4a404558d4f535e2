// SPDX-License-Identifier: GPL-2.0-or-later
// A real pipe whose reader lives on virtual time: each time the writer waits
// for room, `every` passes and the reader takes `take` bytes (a reader that
// takes nothing has stopped). A wait shorter than `every` passes whole with
// nothing taken. Everything the reader took is kept, to be compared.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/Platform.h"
#include "platform/outlet/Outlet.h"

namespace kavrek::testing {

class SlowReader {
 public:
  SlowReader(std::size_t take, Nanos every) : take_(take), every_(every) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read_ = fds[0];
      write_ = fds[1];
      fcntl(write_, F_SETFL, O_NONBLOCK);
      fcntl(read_, F_SETFL, O_NONBLOCK);
    }
  }
  // The reading end of the FIFO at `path` (the writer opens it by name).
  SlowReader(const std::string& path, std::size_t take, Nanos every)
      : take_(take), every_(every), read_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~SlowReader() {
    if (read_ >= 0) ::close(read_);
    if (write_ >= 0) ::close(write_);
  }
  SlowReader(const SlowReader&) = delete;
  SlowReader& operator=(const SlowReader&) = delete;

  // The writing end, handed over (the caller closes it).
  int release() {
    const int fd = write_;
    write_ = -1;
    return fd;
  }
  void hangUp() {
    ::close(read_);
    read_ = -1;
  }

  outlet::Waiting waiting() {
    return {[this] { return now_; },
            [this](pollfd* fds, nfds_t n, int timeoutMs) {
              ++waits_;
              const Nanos timeout = Nanos{timeoutMs} * (kSecond / 1000);
              for (nfds_t i = 0; i < n; ++i) fds[i].revents = 0;
              if (read_ < 0) {
                fds[0].revents = POLLERR;
                return 1;
              }
              if (take_ == 0 || every_ > timeout) {
                now_ += timeout;
                return 0;
              }
              now_ += every_;
              takeSome(take_);
              fds[0].revents = POLLOUT;
              return 1;
            }};
  }

  // What is left in the pipe, taken at once (the reader catching up).
  const std::string& drain() {
    takeSome(SIZE_MAX);
    return taken_;
  }
  Nanos now() const { return now_; }
  int waits() const { return waits_; }

 private:
  void takeSome(std::size_t most) {
    char buf[4096];
    while (most > 0 && read_ >= 0) {
      const ssize_t r = ::read(read_, buf, std::min(most, sizeof buf));
      if (r <= 0) break;
      taken_.append(buf, static_cast<std::size_t>(r));
      most -= static_cast<std::size_t>(r);
    }
  }
  std::size_t take_;
  Nanos every_;
  int read_ = -1;
  int write_ = -1;
  Nanos now_ = 0;
  int waits_ = 0;
  std::string taken_;
};

}  // namespace kavrek::testing
