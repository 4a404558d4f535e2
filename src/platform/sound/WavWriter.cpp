#include "platform/sound/WavWriter.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace kavrek {

namespace {

// A RIFF file's sizes are 32 bits: stop short of that.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFull - 44) / 2;

void put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void put32(unsigned char* p, std::uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

}  // namespace

bool WavWriter::open(const std::string& path, int rate, std::string& error) {
  close();
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // A generous buffer: the audio thread writes here, the disk is seldom touched.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  path_ = path;
  rate_ = rate;
  samples_ = 0;
  checkpointAt_ = 0;
  seekable_ = std::fseek(file_, 0, SEEK_SET) == 0;
  if (!header()) fail("write");
  return true;
}

void WavWriter::fail(const char* what) {
  if (error_.empty()) error_ = "cannot " + std::string(what) + " " + path_ + ": " + std::strerror(errno);
}

bool WavWriter::header() {
  const auto data = seekable_ ? static_cast<std::uint32_t>(samples_ * 2) : 0xFFFFFFFFu - 36;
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
  return std::fwrite(h, 1, sizeof h, file_) == sizeof h;
}

void WavWriter::checkpoint() {
  checkpointAt_ = samples_;
  if (!seekable_) return;
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0 || !header() ||
      std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_END) != 0)
    fail("write");
}

void WavWriter::write(const std::int16_t* samples, std::size_t n) {
  if (!file_ || !error_.empty()) return;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, kMaxSamples - samples_));
  std::array<unsigned char, 1024> buf;
  std::size_t done = 0;
  while (done < n) {
    const std::size_t k = std::min(n - done, buf.size() / 2);
    for (std::size_t i = 0; i < k; ++i) put16(&buf[2 * i], static_cast<std::uint16_t>(samples[done + i]));
    if (std::fwrite(buf.data(), 1, 2 * k, file_) != 2 * k) {
      fail("write");
      return;
    }
    done += k;
    samples_ += k;
  }
  if (samples_ - checkpointAt_ >= static_cast<std::uint64_t>(rate_)) checkpoint();
}

void WavWriter::writeSilence(std::uint64_t n) {
  if (!file_ || !error_.empty()) return;
  n = std::min<std::uint64_t>(n, kMaxSamples - samples_);
  // Minutes of silence are the file made longer, not megabytes written.
  constexpr std::uint64_t kLong = 1 << 16;
  // (A device such as /dev/null cannot be made longer; it gets the zeros.)
  const auto end = static_cast<off_t>(44 + 2 * (samples_ + n));
  if (n >= kLong && seekable_ && std::fflush(file_) == 0 && ::ftruncate(fileno(file_), end) == 0) {
    if (std::fseek(file_, 0, SEEK_END) != 0) {
      fail("write");
      return;
    }
    samples_ += n;
    checkpoint();
    return;
  }
  static const std::int16_t zeros[512] = {};
  while (n > 0 && file_ && error_.empty()) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, 512));
    write(zeros, k);
    n -= k;
  }
}

void WavWriter::close() {
  if (!file_) return;
  if (error_.empty() && seekable_ && (std::fseek(file_, 0, SEEK_SET) != 0 || !header())) fail("write");
  if (std::fclose(file_) != 0) fail("write");
  file_ = nullptr;
}

}  // namespace kavrek
