// The speaker's square wave as samples: a band-limited square at the
// frequency the player reports, with a 1 ms fade where a tone starts or
// stops (a hard jump from silence to full level clicks), exactly 0 in
// silence, and the phase kept across changes of frequency so that
// back-to-back tones join without a glitch. Also the pacing of player units
// against samples. No device needed: the audio callback, the silent timer's
// recorder and the tests all use these.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"
#include "platform/sound/WavRecorder.h"

namespace kavrek {

// Samples per player unit at a given rate: 2048 * rate / 1193182 on average
// (82.39 at 48 kHz), counted exactly so that lengths never drift.
class UnitPacer {
 public:
  explicit UnitPacer(int rate) : step_(2048 * static_cast<std::int64_t>(rate)) {}
  // The number of samples the next unit spans.
  int nextUnit();

 private:
  std::int64_t step_;
  std::int64_t acc_ = 0;
};

class SquareSynth {
 public:
  explicit SquareSynth(int rate, double level = 0.3);
  // Renders n samples of `frequency` Hz (0 = silence). A frequency at or
  // above half the sample rate cannot be rendered and sounds as silence,
  // as it would be inaudible anyway.
  void render(int frequency, std::int16_t* out, std::size_t n);
  int rate() const { return rate_; }
  // True while nothing sounds, the fade included.
  bool silent() const { return gain_ == 0.0; }

 private:
  int rate_;
  double level_;
  double rampStep_;
  double phase_ = 0.0;  // 0 to 1, the first half high
  double gain_ = 0.0;   // the fade, 0 to 1
  double step_ = 0.0;   // phase step of the frequency sounding
};

// Steps the player once per unit and turns what it sounds into samples: the
// square wave for the device and the recording.
class UnitRenderer {
 public:
  explicit UnitRenderer(int rate) : synth_(rate), pacer_(rate) {}

  // Fills n samples, stepping the player at each unit boundary. Also records.
  void fill(SoundSource* source, std::int16_t* out, std::size_t n, WavRecorder* rec) {
    while (n > 0) {
      if (left_ == 0) {
        if (source) {
          source->stepUnit();
          frequency_ = source->frequency();
          busy_ = source->busy();
        } else {
          frequency_ = 0;
          busy_ = false;
        }
        left_ = pacer_.nextUnit();
      }
      const std::size_t k = std::min(n, static_cast<std::size_t>(left_));
      synth_.render(frequency_, out, k);
      if (rec) rec->feed(out, k, busy_);
      out += k;
      n -= k;
      left_ -= static_cast<int>(k);
    }
  }
  // One whole unit with the player already stepped (the silent timer).
  void unit(int frequency, bool busy, WavRecorder& rec) {
    auto k = static_cast<std::size_t>(pacer_.nextUnit());
    while (k > 0) {
      const std::size_t n = std::min(k, buf_.size());
      synth_.render(frequency, buf_.data(), n);
      rec.feed(buf_.data(), n, busy);
      k -= n;
    }
  }
  // Units in which nothing was stepped: silence.
  void idleUnits(std::int64_t units, WavRecorder& rec) {
    for (std::int64_t i = 0; i < units; ++i) rec.idle(static_cast<std::uint64_t>(pacer_.nextUnit()));
  }

 private:
  SquareSynth synth_;
  UnitPacer pacer_;
  std::array<std::int16_t, 256> buf_{};
  int left_ = 0;
  int frequency_ = 0;
  bool busy_ = false;
};

}  // namespace kavrek
