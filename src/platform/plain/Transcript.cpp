// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/plain/Transcript.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/messages/Messages.h"

namespace kavrek::plain {
namespace {

constexpr int kPatienceMs = 1000;

}  // namespace

int openTranscriptFile(const std::string& path, std::string& error) {
  return openOutputFile(path, OutputFile::kTranscript, error);
}

int openOutputFile(const std::string& path, OutputFile kind, std::string& error) {
  // Non-blocking for the open only: a FIFO with nobody reading fails at once
  // instead of holding up the start.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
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
  // Left non-blocking: a pipe's reader that stops reading never holds up
  // the game for long (see write()).
  return fd;
}

TranscriptPlatform::TranscriptPlatform(std::unique_ptr<Platform> inner, int fd, WriterOptions options)
    : inner_(std::move(inner)), fd_(fd), writer_(options) {}

TranscriptPlatform::TranscriptPlatform(std::unique_ptr<Platform> inner, Sink sink, WriterOptions options)
    : inner_(std::move(inner)), fd_(-1), sink_(std::move(sink)), writer_(options) {}

TranscriptPlatform::~TranscriptPlatform() {
  close();
}

bool writePatiently(int fd, std::string_view text, std::string& error) {
  const char* p = text.data();
  std::size_t n = text.size();
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w >= 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = std::strerror(errno);
      return false;
    }
    // A pipe that is full: its reader gets a second to catch up. One that
    // has stopped reading ends the file, never the game.
    pollfd out{fd, POLLOUT, 0};
    const int ready = ::poll(&out, 1, kPatienceMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      error = ready == 0 ? messages::tr("its reader stopped reading") : messages::tr("its reader went away");
      return false;
    }
  }
  return true;
}

void TranscriptPlatform::write(const std::string& text) {
  if (text.empty()) return;
  if (sink_) {
    sink_(text);
    return;
  }
  if (fd_ < 0 || !error_.empty()) return;
  writePatiently(fd_, text, error_);
}

void TranscriptPlatform::close() {
  if (fd_ < 0) return;
  if (::close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
  fd_ = -1;
}

namespace {

// The text follows the game's clock, which moves in whole ticks: what is
// written then never hangs on where within a tick a frame or a wait came,
// so a game played again from its recording gives the same transcript.
Nanos textTime(Nanos now) {
  return tickStart(tickAt(now));
}

}  // namespace

void TranscriptPlatform::present(const Screen& screen) {
  inner_->present(screen);
  std::lock_guard lock(mutex_);
  std::string text;
  writer_.frame(screen, activity_, textTime(inner_->now()), text);
  write(text);
}

void TranscriptPlatform::tell(const Activity& activity) {
  inner_->tell(activity);
  std::lock_guard lock(mutex_);
  activity_ = activity;
}

bool TranscriptPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  {
    std::lock_guard lock(mutex_);
    std::string text;
    writer_.tick(textTime(inner_->now()), text);
    write(text);
  }
  const std::size_t before = out.size();
  const bool alive = inner_->wait(deadline, out);
  if (out.size() > before) {
    std::lock_guard lock(mutex_);
    writer_.keyArrived();
  }
  return alive;
}

void TranscriptPlatform::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (!finished_) {
      finished_ = true;
      std::string text;
      writer_.finish(text);
      write(text);
      close();
    }
  }
  inner_->shutdown();
}

void TranscriptPlatform::notice(std::string_view text) {
  inner_->notice(text);
  std::lock_guard lock(mutex_);
  std::string line;
  writer_.notice(text, line);
  write(line);
}

std::string TranscriptPlatform::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace kavrek::plain
