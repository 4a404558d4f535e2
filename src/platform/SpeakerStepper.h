// SPDX-License-Identifier: GPL-2.0-or-later
// When the speaker's player is stepped, for every output: the sound
// device's render thread, the silent timer, the simulated platform, scripted
// plain text, the page and the replay. The units lie on one grid of the
// game's clock (unit n starts at unitStart(n)); a stretch of sound starts on
// the boundary after the player went busy, never on a unit already stepped
// (an output that steps ahead may still be in the last stretch's units),
// and ends with the unit in which the player falls idle. Each step says which
// unit it was and what the player sounds in it, so that whatever plays or
// records the steps (now or later, on another thread) lays them on the same
// grid.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/Platform.h"

namespace kavrek {

class SpeakerStepper {
 public:
  // One unit as the player sounds it.
  struct Step {
    std::int64_t unit = 0;  // on the grid of the game's clock
    int frequency = 0;      // 0 = silence
    bool busy = false;      // false: the player fell idle with this unit
    friend bool operator==(const Step&, const Step&) = default;
  };

  // A source taken away stops the stepping.
  void attach(SoundSource* source) {
    source_ = source;
    if (!source_) running_ = false;
  }
  SoundSource* source() const { return source_; }

  // The player went busy at `now` (the game's clock); does nothing while it
  // already runs.
  void start(Nanos now) {
    if (!source_ || running_) return;
    running_ = true;
    next_ = std::max(unitAt(now) + 1, next_);
  }
  bool running() const { return running_; }
  // The player's next step is known (SoundSource::ready): one taken
  // elsewhere (a replay's) may not have come yet.
  bool ready() const { return source_ && source_->ready(); }
  // The unit the next step is for, and when it is due (kForever while idle).
  std::int64_t nextUnit() const { return next_; }
  Nanos nextStep() const { return running_ ? unitStart(next_) : kForever; }

  // Steps the player for the next unit (while running).
  Step step() {
    Step s;
    s.unit = next_++;
    source_->stepUnit();
    s.frequency = source_->frequency();
    s.busy = source_->busy();
    if (!s.busy) running_ = false;
    return s;
  }

  // Moves `now` on to `until`, stepping every unit due on the way with `now`
  // at its boundary; after each step `stepped(now, step)` is called, and
  // when it returns false (the game was woken) the clock stops there.
  template <class Stepped>
  void advance(Nanos& now, Nanos until, Stepped&& stepped) {
    while (running_ && unitStart(next_) <= until) {
      now = unitStart(next_);
      if (!stepped(now, step())) return;
    }
    now = std::max(now, until);
  }

 private:
  SoundSource* source_ = nullptr;
  bool running_ = false;
  std::int64_t next_ = 0;  // the next unit to step
};

}  // namespace kavrek
