// SPDX-License-Identifier: GPL-2.0-or-later
// What the speaker plays, recorded as a WAV file: from its first sound to its
// last, every sample that sounded (the fade after a tone included), and the
// pauses between sounds as the silence they were.
//
// The samples come from the audio callback or the silent timer, which must
// never wait: they go into a bounded buffer that a writer thread of the
// recorder's own empties into the file. If the file cannot keep up (a pipe
// whose reader stopped reading, a slow disk) the buffer fills; the recording
// then stops where it was complete, the game plays on, and error() says so
// after close(). Nothing here allocates or locks on the feeding side.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sound/WavWriter.h"

namespace kavrek {

class WavRecorder {
 public:
  // Room for about 11 s of continuous sound at 48 kHz before the writer falls behind.
  static constexpr std::size_t kChunkSamples = 256;
  static constexpr std::size_t kChunks = 2048;

  WavRecorder();
  ~WavRecorder();
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // Creates the file and starts the writer; false with a one-line reason
  // when the file cannot be created (or a FIFO has no reader).
  bool open(const std::string& path, int rate, std::string& error);
  bool isOpen() const { return writer_.joinable(); }

  // The feeding side, one thread at a time, never waiting:
  // samples that sound (a tone, its fade, a rest inside a tune) ...
  void sound(const std::int16_t* samples, std::size_t n);
  // ... and silence while the speaker is idle (kept only if a sound follows).
  // As it falls silent, the file is brought up to date with all before.
  void idle(std::uint64_t n);

  // Hands what is buffered to the file (giving a stalled reader `grace`
  // milliseconds), brings the header up to date and closes it.
  void close(int graceMs = 2000);
  // After close(): the samples in the file.
  std::uint64_t samples() const { return wav_.samples(); }
  int rate() const { return rate_; }
  // After close(): why the recording is incomplete; empty when it is whole.
  std::string error() const;
  // The recording has stopped short (the file failed, or could not keep
  // up); safe from any thread, at any time.
  bool stopped() const {
    return overflow_.load(std::memory_order_acquire) || failed_.load(std::memory_order_acquire);
  }

 private:
  struct Chunk {
    std::uint64_t silence = 0;  // samples of silence before the samples
    std::uint32_t n = 0;
    bool settle = false;  // the speaker fell silent: make the file whole
    std::array<std::int16_t, kChunkSamples> s{};
  };
  Chunk* current();
  void publish();
  void writeLoop();

  WavWriter wav_;
  int rate_ = 0;
  std::unique_ptr<Chunk[]> ring_;
  std::atomic<std::uint32_t> head_{0};    // chunks published by the feeder
  std::atomic<std::uint32_t> tail_{0};    // chunks taken by the writer
  std::atomic<std::uint32_t> signal_{0};  // bumped on every publish and at close
  std::atomic<bool> closing_{false};
  std::atomic<bool> overflow_{false};
  std::atomic<bool> failed_{false};  // set by the writer once the file has failed
  std::uint64_t fedSamples_ = 0;     // feeder: samples kept, silences included
  std::uint64_t lostAt_ = 0;         // feeder: where the recording stopped

  // Feeder only.
  bool begun_ = false;
  bool open_ = false;
  bool unsettled_ = false;  // sound fed since the file was last made whole
  std::uint64_t zeros_ = 0;
  Chunk* filling_ = nullptr;

  std::mutex doneMutex_;
  std::condition_variable doneCv_;
  bool done_ = false;
  std::thread writer_;
};

}  // namespace kavrek
