// What the speaker plays, recorded as a WAV file: from its first sound to its
// last, every unit in which the player was busy, and the pauses between them
// as the silence they were. Fed by the audio callback or the silent timer
// with the same samples the synthesiser made; nothing here allocates after
// open(), so it can run on the audio thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/WavWriter.h"

namespace kavrek {

class WavRecorder {
 public:
  bool open(const std::string& path, int rate, std::string& error);
  bool isOpen() const { return wav_.isOpen(); }
  // Samples rendered while the player was busy (or, busy = false, idle).
  void feed(const std::int16_t* samples, std::size_t n, bool busy);
  // n samples of silence while the player was idle and nothing was rendered.
  void idle(std::uint64_t n);
  // Drops what followed the last sound and closes the file.
  void close();
  std::uint64_t samples() const { return wav_.samples(); }
  int rate() const { return rate_; }
  const std::string& error() const { return wav_.error(); }

 private:
  void flushIdle();
  WavWriter wav_;
  int rate_ = 0;
  bool begun_ = false;
  std::vector<std::int16_t> fade_;  // the fade-out just after the player went idle
  std::uint64_t zeros_ = 0;         // then silence
};

}  // namespace kavrek
