// A 16-bit mono PCM WAV file, written as it goes; the sizes in the header are
// filled in when it is closed.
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

 private:
  void header();
  std::FILE* file_ = nullptr;
  int rate_ = 0;
  std::uint64_t samples_ = 0;
};

}  // namespace kavrek
