// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/plain/Transcript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/messages/Messages.h"

namespace kavrek::plain {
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
  // Left non-blocking: a pipe's reader that is slow or stops reading holds
  // up the game by one outlet budget at most (see write()).
  return fd;
}

TranscriptPlatform::TranscriptPlatform(std::unique_ptr<Platform> inner, int fd, WriterOptions options,
                                       outlet::Waiting waiting)
    : Forwarding(std::move(inner)), file_(fd, std::move(waiting)), writer_(options) {}

TranscriptPlatform::TranscriptPlatform(std::unique_ptr<Platform> inner, Sink sink, WriterOptions options)
    : Forwarding(std::move(inner)), file_(std::move(sink)), writer_(options) {}

TranscriptPlatform::~TranscriptPlatform() {
  close();
}

void TranscriptPlatform::write(const std::string& text) {
  file_.write(text);
}

void TranscriptPlatform::close() {
  file_.close();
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
  inner().present(screen);
  std::lock_guard lock(mutex_);
  std::string text;
  writer_.frame(screen, activity_, textTime(inner().now()), text);
  write(text);
}

void TranscriptPlatform::tell(const Activity& activity) {
  inner().tell(activity);
  std::lock_guard lock(mutex_);
  activity_ = activity;
}

bool TranscriptPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  {
    std::lock_guard lock(mutex_);
    std::string text;
    writer_.tick(textTime(inner().now()), text);
    write(text);
  }
  return inner().wait(deadline, out);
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
  inner().shutdown();
}

void TranscriptPlatform::notice(std::string_view text) {
  inner().notice(text);
  std::lock_guard lock(mutex_);
  std::string line;
  writer_.notice(text, line);
  write(line);
}

std::string TranscriptPlatform::error() const {
  std::lock_guard lock(mutex_);
  return file_.error();
}

}  // namespace kavrek::plain
