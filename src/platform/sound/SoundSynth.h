// SPDX-License-Identifier: GPL-2.0-or-later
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
  // What nextUnit() will return, without moving on.
  int peekUnit() const { return static_cast<int>((acc_ + step_) / kPitHz); }
  // What nextUnit() returned last.
  int lastUnit() const { return last_; }

 private:
  std::int64_t step_;
  std::int64_t acc_ = 0;
  int last_ = 0;
};

class SquareSynth {
 public:
  explicit SquareSynth(int rate, double level = 0.3);
  // Renders n samples of `frequency` Hz (0 = silence). A frequency at or
  // above half the sample rate cannot be rendered and sounds as silence,
  // as it would be inaudible anyway. Returns how many of them sound: up to
  // the last one rendered with the level above 0 (a square wave passes
  // through exact zeros at its edges, so the samples' values cannot say
  // where a fade ends).
  std::size_t render(int frequency, std::int16_t* out, std::size_t n);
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
// square wave for the device and the recording. The recording gets every
// sample while the player is busy and the fade after it; the silence once
// the fade is over counts as idle.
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
      const std::size_t sounded = synth_.render(frequency_, out, k);
      if (rec) record(*rec, out, k, sounded);
      out += k;
      n -= k;
      left_ -= static_cast<int>(k);
    }
  }
  // Steps the player once and renders that whole unit into `out` (room for
  // maxUnit() samples); returns how many samples it spans. Also records.
  std::size_t step(SoundSource* source, std::int16_t* out, WavRecorder* rec) {
    left_ = 0;
    fill(source, out, static_cast<std::size_t>(pacer_.peekUnit()), rec);
    return static_cast<std::size_t>(pacer_.lastUnit());
  }
  // The most samples one unit spans.
  std::size_t maxUnit() const { return static_cast<std::size_t>(2048 * rate() / kPitHz + 1); }
  // Silence without stepping the player (a device that is about to stop).
  void silence(std::int16_t* out, std::size_t n, WavRecorder* rec) {
    const std::size_t sounded = synth_.render(0, out, n);
    if (rec) record(*rec, out, n, sounded);
  }
  // One whole unit of a step already taken, into `out` (room for
  // maxUnit() samples); returns how many samples it spans. Also records.
  std::size_t unit(int frequency, bool busy, std::int16_t* out, WavRecorder* rec) {
    busy_ = busy;
    frequency_ = frequency;
    const auto n = static_cast<std::size_t>(pacer_.nextUnit());
    const std::size_t sounded = synth_.render(frequency, out, n);
    if (rec) record(*rec, out, n, sounded);
    return n;
  }
  // One whole unit with the player already stepped (the silent timer).
  void unit(int frequency, bool busy, WavRecorder& rec) {
    busy_ = busy;
    auto k = static_cast<std::size_t>(pacer_.nextUnit());
    while (k > 0) {
      const std::size_t n = std::min(k, buf_.size());
      record(rec, buf_.data(), n, synth_.render(frequency, buf_.data(), n));
      k -= n;
    }
  }
  // The end: a tone cut off fades out in the recording too.
  void finish(WavRecorder& rec) {
    busy_ = false;
    while (!synth_.silent()) {
      const std::size_t sounded = synth_.render(0, buf_.data(), buf_.size());
      rec.sound(buf_.data(), sounded);
    }
  }
  // A new stretch of sound: the next fill steps the player at once, and its
  // units are counted afresh from the first sample, so that the same
  // entries always come out as the same samples.
  void restart() {
    left_ = 0;
    pacer_ = UnitPacer(rate());
  }
  // Nothing sounds and nothing is to be played.
  bool quiet() const { return !busy_ && synth_.silent(); }
  int rate() const { return synth_.rate(); }

 private:
  void record(WavRecorder& rec, const std::int16_t* out, std::size_t n, std::size_t sounded) {
    if (busy_) {
      rec.sound(out, n);
    } else {
      rec.sound(out, sounded);
      rec.idle(n - sounded);
    }
  }
  SquareSynth synth_;
  UnitPacer pacer_;
  std::array<std::int16_t, 256> buf_{};
  int left_ = 0;
  int frequency_ = 0;
  bool busy_ = false;
};

}  // namespace kavrek
