// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sound/UnitStepper.h"

namespace kavrek {

void UnitStepper::start(Nanos now) {
  if (running_ || !source_) return;
  running_ = true;
  next_ = unitAt(now) + 1;
}

void UnitStepper::close(std::int64_t endUnit) {
  if (!open_) return;
  if (endUnit > openUnit_) {
    const std::int64_t first = sampleOf(openUnit_);
    done_.push_back({openFrequency_, openUnit_, endUnit - openUnit_, first, sampleOf(endUnit) - first});
  }
  open_ = false;
}

bool UnitStepper::stepDue(Nanos now) {
  if (!running_ || !source_ || unitStart(next_) > now) return false;
  const std::int64_t unit = next_++;
  source_->stepUnit();
  const int f = source_->frequency();
  // The unit sounds what the player reports after its step, up to the next.
  if (open_ && f != openFrequency_) close(unit);
  if (!open_) {
    open_ = true;
    openFrequency_ = f;
    openUnit_ = unit;
  }
  if (!source_->busy()) {
    // Idle from here: what sounded ends with this unit.
    close(unit + 1);
    running_ = false;
  }
  return true;
}

std::vector<UnitStepper::Segment> UnitStepper::takeSegments() {
  if (open_ && next_ > openUnit_) {
    const int f = openFrequency_;
    close(next_);
    open_ = true;
    openFrequency_ = f;
    openUnit_ = next_;
  }
  std::vector<Segment> out;
  out.swap(done_);
  return out;
}

}  // namespace kavrek
