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
    : inner_(std::move(inner)), file_(fd, std::move(waiting)), writer_(options) {}

TranscriptPlatform::TranscriptPlatform(std::unique_ptr<Platform> inner, Sink sink, WriterOptions options)
    : inner_(std::move(inner)), file_(std::move(sink)), writer_(options) {}

TranscriptPlatform::~TranscriptPlatform() {
  close();
}

void TranscriptPlatform::write(const std::string& text) {
  file_.write(text);
}

void TranscriptPlatform::close() {
  file_.close();
}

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
  if (inner_->wait(deadline, out)) return true;
  // The display went away: what was held back is written now, at the wait
  // it went away in, as plain text's own front end does.
  std::lock_guard lock(mutex_);
  if (!finished_) {
    finished_ = true;
    std::string text;
    writer_.finish(text);
    write(text);
  }
  return false;
}

void TranscriptPlatform::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (!finished_) {
      finished_ = true;
      std::string text;
      writer_.finish(text);
      write(text);
    }
    close();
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

Nanos TranscriptPlatform::due() {
  std::lock_guard lock(mutex_);
  return textDue(writer_.due());
}

void TranscriptPlatform::dueAt(Nanos now) {
  std::lock_guard lock(mutex_);
  std::string text;
  writer_.tick(textTime(now), text);
  write(text);
}

std::string TranscriptPlatform::error() const {
  std::lock_guard lock(mutex_);
  return file_.error();
}

}  // namespace kavrek::plain
