// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sound/WavWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/messages/Messages.h"

namespace kavrek {

namespace {

// A RIFF file's sizes are 32 bits: stop short of that.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFull - 44) / 2;
// Sample bytes gathered before they are handed to the file.
constexpr std::size_t kBuffer = 1 << 16;

void put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void put32(unsigned char* p, std::uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

}  // namespace

WavWriter::WavWriter(outlet::Waiting waiting)
    : outlet_(-1, outlet::kBudget, std::move(waiting)), cancelFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  buf_.reserve(kBuffer);
  if (cancelFd_ >= 0)
    outlet_.cancelWith(cancelFd_, messages::tr("the program reading it stopped taking the sound"));
}

WavWriter::~WavWriter() {
  close();
  if (cancelFd_ >= 0) ::close(cancelFd_);
}

bool WavWriter::open(const std::string& path, int rate, std::string& error) {
  close();
  error_.clear();
  // Never waits for a FIFO's reader: with none, this fails with ENXIO. A
  // symbolic link is not followed: its target is never emptied.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ELOOP)
      error = messages::format("will not record through the symbolic link %s", path.c_str());
    else if (errno == ENXIO)
      error = messages::format("cannot record to %s: no program is reading from it (start the reader first)",
                               path.c_str());
    else
      error = messages::format("cannot create %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat st {};
  const bool pipeLike = fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  // Only a pipe keeps the non-blocking mode: its writes wait within the
  // outlet's budget, where cancel() can end them too.
  if (!pipeLike) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  outlet_.reset(fd);
  path_ = path;
  rate_ = rate;
  samples_ = 0;
  dataBytes_ = 0;
  buf_.clear();
  seekable_ = !pipeLike && lseek(fd_, 0, SEEK_SET) == 0;
  if (!header()) failErrno();
  return true;
}

void WavWriter::fail(const std::string& why) {
  if (error_.empty()) error_ = messages::format("cannot write %s: %s", path_.c_str(), why.c_str());
}

void WavWriter::failErrno() {
  fail(errno == 0 ? std::string(messages::tr("unknown error")) : std::string(std::strerror(errno)));
}

void WavWriter::cancel() {
  if (cancelFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = ::write(cancelFd_, &one, sizeof one);
}

bool WavWriter::putAll(const unsigned char* p, std::size_t n) {
  outlet_.write(p, n);
  if (outlet_.ended()) {
    fail(outlet_.error());
    return false;
  }
  return true;
}

bool WavWriter::header() {
  const auto data = seekable_ ? static_cast<std::uint32_t>(dataBytes_) : 0xFFFFFFFFu - 36;
  unsigned char h[44];
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);                                     // format chunk size
  put16(h + 20, 1);                                      // PCM
  put16(h + 22, 1);                                      // mono
  put32(h + 24, static_cast<std::uint32_t>(rate_));      // samples per second
  put32(h + 28, static_cast<std::uint32_t>(rate_) * 2);  // bytes per second
  put16(h + 32, 2);                                      // bytes per sample frame
  put16(h + 34, 16);                                     // bits per sample
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data);
  if (!seekable_) return putAll(h, sizeof h);
  // In place: no new room needed, and the write position stays at the end.
  for (;;) {
    const ssize_t w = pwrite(fd_, h, sizeof h, 0);
    if (w == static_cast<ssize_t>(sizeof h)) {
      if (lseek(fd_, 0, SEEK_CUR) < 44) lseek(fd_, 44, SEEK_SET);
      return true;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w >= 0) errno = ENOSPC;
    return false;
  }
}

bool WavWriter::flush() {
  if (buf_.empty()) return error_.empty();
  bool ok = error_.empty();
  if (ok) {
    dataBytes_ += outlet_.write(buf_.data(), buf_.size());
    if (outlet_.ended()) {
      fail(outlet_.error());
      ok = false;
    }
  }
  buf_.clear();
  return ok;
}

void WavWriter::checkpoint() {
  if (!flush()) return;
  if (seekable_ && !header()) failErrno();
}

void WavWriter::write(const std::int16_t* samples, std::size_t n) {
  if (fd_ < 0 || !error_.empty()) return;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, kMaxSamples - samples_));
  for (std::size_t i = 0; i < n; ++i) {
    if (buf_.size() + 2 > kBuffer) {
      // What reaches the file is counted in the header at once.
      checkpoint();
      if (!error_.empty()) return;
    }
    const auto v = static_cast<std::uint16_t>(samples[i]);
    buf_.push_back(static_cast<unsigned char>(v & 0xFF));
    buf_.push_back(static_cast<unsigned char>(v >> 8));
    ++samples_;
  }
}

void WavWriter::settle() {
  if (fd_ >= 0 && error_.empty()) checkpoint();
}

void WavWriter::writeSilence(std::uint64_t n) {
  if (fd_ < 0 || !error_.empty()) return;
  n = std::min<std::uint64_t>(n, kMaxSamples - samples_);
  // Minutes of silence are the file made longer, not megabytes written.
  constexpr std::uint64_t kLong = 1 << 16;
  if (n >= kLong && seekable_) {
    if (!flush()) return;
    const auto end = static_cast<off_t>(44 + dataBytes_ + 2 * n);
    // (A device such as /dev/null cannot be made longer; it gets the zeros.)
    if (::ftruncate(fd_, end) == 0) {
      if (lseek(fd_, 0, SEEK_END) != end) {
        failErrno();
        return;
      }
      dataBytes_ += 2 * n;
      samples_ += n;
      checkpoint();
      return;
    }
    if (errno != EINVAL) {
      failErrno();
      return;
    }
  }
  static const std::int16_t zeros[512] = {};
  while (n > 0 && error_.empty()) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, 512));
    write(zeros, k);
    n -= k;
  }
}

void WavWriter::close() {
  if (fd_ < 0) return;
  flush();
  if (seekable_) {
    // An odd byte left by a write cut short is no sample.
    if (dataBytes_ % 2 != 0) {
      dataBytes_ -= 1;
      if (::ftruncate(fd_, static_cast<off_t>(44 + dataBytes_)) != 0) failErrno();
    }
    if (!header()) failErrno();
  }
  samples_ = dataBytes_ / 2;
  if (::close(fd_) != 0 && errno != EINTR) failErrno();
  fd_ = -1;
}

}  // namespace kavrek
