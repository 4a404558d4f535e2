// SPDX-License-Identifier: GPL-2.0-or-later
// Stepping the speaker's player where there is no thread to do it: the
// platform's wait calls stepDue() whenever it wakes, and the stepper steps
// every unit whose boundary has passed, on unit boundaries of the caller's
// own time base (the same boundaries the silent timer keeps). What sounded is
// handed out as segments counted in samples (frequency, first sample,
// length), so that an output that renders elsewhere (a browser's audio
// worklet) plays every length exactly to the sample.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Platform.h"
#include "platform/SpeakerStepper.h"

namespace kavrek {

class UnitStepper {
 public:
  // `rate`: the sample rate the segments are counted in.
  explicit UnitStepper(int rate) : rate_(rate) {}

  struct Segment {
    int frequency;             // 0 = silence
    std::int64_t firstUnit;    // the unit it starts in
    std::int64_t units;        // how many units it lasts
    std::int64_t firstSample;  // sampleOf(firstUnit)
    std::int64_t samples;      // sampleOf(firstUnit + units) - firstSample
    friend bool operator==(const Segment&, const Segment&) = default;
  };

  void attach(SoundSource* source) { steps_.attach(source); }
  // The player went from idle to busy at `now` (SpeakerStepper's rule).
  void start(Nanos now) { steps_.start(now); }
  bool running() const { return steps_.running(); }
  // When the next unit is due; kForever while idle, and while the next step
  // is not known yet (it is taken elsewhere and handed over: a replay's, on
  // the same thread, after the wait that waits for it).
  Nanos nextStep() const { return steps_.ready() ? steps_.nextStep() : kForever; }
  // Steps the player once if a unit is due at `now` (and its step is
  // known) and returns true; false when none is due (call it again until it returns false, checking for a
  // wake in between, to catch up).
  bool stepDue(Nanos now);

  // The segments sounded since the last call, the one still sounding cut at
  // the last stepped unit (it goes on in the next call's first segment).
  // Consecutive segments of one stretch of play join without a gap.
  std::vector<Segment> takeSegments();

  // The first sample of unit n: 2048 * rate / 1193182 samples per unit,
  // counted from unit 0 so that no length drifts.
  std::int64_t sampleOf(std::int64_t unit) const {
    return static_cast<std::int64_t>(Wide{unit} * 2048 * rate_ / kPitHz);
  }
  int rate() const { return rate_; }

 private:
  void close(std::int64_t endUnit);

  int rate_;
  SpeakerStepper steps_;
  // The segment being built: frequency since openUnit_.
  bool open_ = false;
  int openFrequency_ = 0;
  std::int64_t openUnit_ = 0;
  std::vector<Segment> done_;
};

}  // namespace kavrek
