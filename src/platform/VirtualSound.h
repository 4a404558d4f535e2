// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's player stepped in virtual time, for the platforms whose
// clock moves only while the game waits (the simulated platform, scripted
// plain text): each unit is stepped at its own boundary of the platform's
// clock, the first on the boundary after the player went busy, the last
// where it falls idle: the same boundaries the silent timer keeps in real
// time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/Platform.h"

namespace kavrek {

class VirtualSound {
 public:
  // A source taken away stops the stepping.
  void attach(SoundSource* source) {
    source_ = source;
    if (!source_) running_ = false;
  }
  // The player went busy at `now`; does nothing while it already runs.
  void start(Nanos now) {
    if (!source_ || running_) return;
    running_ = true;
    next_ = unitAt(now) + 1;
  }
  bool running() const { return running_; }
  // The time of the next step; kForever while the player is idle.
  Nanos nextStep() const { return running_ ? unitStart(next_) : kForever; }

  // Moves `now` on to `until`, stepping every unit due on the way with `now`
  // at its boundary; after each step `stepped(now)` is called, and when it
  // returns false (the game was woken) the clock stops there.
  template <class Stepped>
  void advance(Nanos& now, Nanos until, Stepped&& stepped) {
    while (running_ && unitStart(next_) <= until) {
      now = unitStart(next_);
      ++next_;
      source_->stepUnit();
      if (!source_->busy()) running_ = false;
      if (!stepped(now)) return;
    }
    now = std::max(now, until);
  }

 private:
  SoundSource* source_ = nullptr;
  bool running_ = false;
  std::int64_t next_ = 0;  // the next unit to step
};

}  // namespace kavrek
