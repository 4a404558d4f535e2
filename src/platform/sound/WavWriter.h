// A 16-bit mono PCM WAV file, written as it goes. The sizes in the header are
// brought up to date about once a second of sound and when it is closed, so a
// program killed while recording still leaves a file that plays up to there.
// Long silences cost no writing: the file is extended with zeros. A file that
// cannot seek (a pipe) gets a header saying its length is unknown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kavrek {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file; on failure returns false with a one-line reason.
  bool open(const std::string& path, int rate, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  void write(const std::int16_t* samples, std::size_t n);
  void writeSilence(std::uint64_t n);
  // Fixes up the header and closes the file.
  void close();
  std::uint64_t samples() const { return samples_; }
  // Why the file could not be written in full; empty while all went well.
  // Writing stops at the first failure.
  const std::string& error() const { return error_; }

 private:
  bool header();
  void checkpoint();
  void fail(const char* what);
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  int rate_ = 0;
  std::uint64_t samples_ = 0;
  std::uint64_t checkpointAt_ = 0;
  bool seekable_ = true;  // samples written when the header was last updated
};

}  // namespace kavrek
