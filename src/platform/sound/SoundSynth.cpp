// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sound/SoundSynth.h"

#include <algorithm>
#include <cmath>

#include "platform/Platform.h"

namespace kavrek {

int UnitPacer::nextUnit() {
  acc_ += step_;
  const std::int64_t n = acc_ / kPitHz;
  acc_ -= n * kPitHz;
  last_ = static_cast<int>(n);
  return last_;
}

namespace {

// The correction that rounds off a jump of the square wave over about one
// sample on either side (t: phase past the jump, dt: phase per sample).
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

SquareSynth::SquareSynth(int rate, double level)
    : rate_(rate), level_(level), rampStep_(1000.0 / static_cast<double>(rate)) {}

std::size_t SquareSynth::render(int frequency, std::int16_t* out, std::size_t n) {
  std::size_t sounded = 0;
  const bool audible = frequency > 0 && 2 * frequency < rate_;
  if (audible) step_ = static_cast<double>(frequency) / static_cast<double>(rate_);
  for (std::size_t i = 0; i < n; ++i) {
    gain_ = audible ? std::min(gain_ + rampStep_, 1.0) : std::max(gain_ - rampStep_, 0.0);
    if (gain_ == 0.0) {
      // Silence: the next tone starts at the beginning of a period.
      phase_ = 0.0;
      out[i] = 0;
      continue;
    }
    sounded = i + 1;
    double v = phase_ < 0.5 ? 1.0 : -1.0;
    v += blep(phase_, step_);
    // The falling edge, half a period on. Just before it, phase + 0.5 can
    // round to exactly 1.0: that is still the end of the period, never its
    // start (wrapping it to 0 would turn the correction round).
    v -= blep(phase_ < 0.5 ? phase_ + 0.5 : phase_ - 0.5, step_);
    phase_ += step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
    out[i] = static_cast<std::int16_t>(std::lround(v * gain_ * level_ * 32767.0));
  }
  return sounded;
}

}  // namespace kavrek
