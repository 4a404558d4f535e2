// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/outlet/Outlet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/messages/Messages.h"

namespace kavrek::outlet {

// Opens files for output and writes to them with a cap on the total time spent waiting for a
// reader. openOutputFile() yields a non-blocking descriptor; Outlet::write() pushes bytes to such
// a descriptor and polls when it is full, adding each wait to a running total that carries over
// from one call to the next. The first failure leaves a reason in error_, which stops later writes
// until reset(). TextFile owns its descriptor and copies the outlet's reason into its own error,
// or passes the text to a sink function instead.
int openOutputFile(const std::string& path, OutputFile kind, std::string& error) {
  // Non-blocking for the open only: a FIFO with nobody reading fails at once
  // instead of holding up the start.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Saved first, since building the message may change errno.
    const int e = errno;
    if (e == ELOOP) {
      error =
          kind == OutputFile::kTranscript
              ? messages::format("will not write the transcript through the symbolic link %s", path.c_str())
              : messages::format("will not write the key recording through the symbolic link %s",
                                 path.c_str());
    } else if (e == ENXIO) {
      error = messages::format("nobody reads the FIFO %s", path.c_str());
    } else {
      error = kind == OutputFile::kTranscript
                  ? messages::format("cannot write the transcript %s: %s", path.c_str(), std::strerror(e))
                  : messages::format("cannot write the key recording %s: %s", path.c_str(), std::strerror(e));
    }
    return -1;
  }
  // Left non-blocking: a pipe's reader that is slow or stops reading holds
  // up the game by one outlet budget at most (see write()).
  return fd;
}

Waiting realWaiting() {
  return {[] {
            return static_cast<Nanos>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
          },
          [](pollfd* fds, nfds_t n, int timeoutMs) { return ::poll(fds, n, timeoutMs); }};
}

Outlet::Outlet(int fd, Nanos budget, Waiting waiting)
    : fd_(fd), budget_(budget), waiting_(std::move(waiting)) {}

// Gives the new target the whole budget again and forgets the old error; the cancel descriptor and
// its reason stay in force.
void Outlet::reset(int fd) {
  fd_ = fd;
  waited_ = 0;
  tookSince_ = false;
  error_.clear();
}

void Outlet::cancelWith(int fd, std::string why) {
  cancelFd_ = fd;
  cancelWhy_ = std::move(why);
}

// The first reason wins. An empty one is replaced, because ended() tells an ended target only by
// error_ not being empty.
void Outlet::end(std::string why) {
  if (error_.empty()) error_ = why.empty() ? std::string(messages::tr("unknown error")) : std::move(why);
}

// Returns a short count when the target ends midway: if 6 of 10 bytes were taken before the budget
// ran out, the result is 6.
std::size_t Outlet::write(const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n && error_.empty()) {
    if (fd_ < 0) {
      end(std::strerror(EBADF));
      break;
    }
    const ssize_t w = ::write(fd_, p + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EPIPE) {
      end(messages::tr("its reader went away"));
      break;
    }
    // A return of 0 sets no errno, so EIO stands in for it.
    if (w == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      end(std::strerror(w == 0 ? EIO : errno));
      break;
    }
    // Full: the reader gets what is left of the budget to take more.
    const Nanos left = budget_ - waited_;
    if (left <= 0) {
      // tookSince_ lasts until reset(), so a reader that made room once during a wait is later
      // called slow, not stopped.
      end(tookSince_ ? messages::tr("its reader was too slow (the game waited for it as long as it may)")
                     : messages::tr("its reader stopped reading"));
      break;
    }
    const Nanos ms = kSecond / 1000;
    // Rounded up, so that 1 ns left polls for 1 ms instead of spinning with a timeout of 0; 1.5 ms
    // becomes 2.
    const int timeoutMs = static_cast<int>(std::min<Nanos>((left + ms - 1) / ms, 60'000));
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {cancelFd_, POLLIN, 0}};
    const Nanos before = waiting_.now();
    const int ready = waiting_.poll(fds, cancelFd_ >= 0 ? 2 : 1, timeoutMs);
    const int pollErrno = errno;
    // Counted before the result is looked at, so interrupted waits use up budget too.
    waited_ += std::max<Nanos>(0, waiting_.now() - before);
    if (ready < 0 && pollErrno == EINTR) continue;
    if (ready < 0) {
      end(std::strerror(pollErrno));
      break;
    }
    // Checked before the reader's own state, so a cancel wins when both are ready.
    if (cancelFd_ >= 0 && (fds[1].revents & POLLIN)) {
      end(cancelWhy_);
      break;
    }
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      end(messages::tr("its reader went away"));
      break;
    }
    if (fds[0].revents & POLLOUT) tookSince_ = true;
    // A timeout comes back round to the budget check above.
  }
  return done;
}

TextFile::TextFile(int fd, Waiting waiting) : fd_(fd), outlet_(fd, kBudget, std::move(waiting)) {}

// Both descriptors stay -1 here, so close() has nothing to do.
TextFile::TextFile(Sink sink) : sink_(std::move(sink)) {}

TextFile::~TextFile() {
  close();
}

void TextFile::write(const std::string& text) {
  if (text.empty()) return;
  if (sink_) {
    sink_(text);
    return;
  }
  if (fd_ < 0 || !error_.empty()) return;
  outlet_.write(text.data(), text.size());
  if (outlet_.ended()) error_ = outlet_.error();
}

// May be called again, as the destructor does: fd_ becomes -1, which also keeps write() from using
// the closed number still held by outlet_.
void TextFile::close() {
  if (fd_ < 0) return;
  if (::close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
  fd_ = -1;
}

}  // namespace kavrek::outlet
