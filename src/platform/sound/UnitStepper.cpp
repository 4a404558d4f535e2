// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sound/UnitStepper.h"

namespace kavrek {

void UnitStepper::close(std::int64_t endUnit) {
  if (!open_) return;
  if (endUnit > openUnit_) {
    const std::int64_t first = sampleOf(openUnit_);
    done_.push_back({openFrequency_, openUnit_, endUnit - openUnit_, first, sampleOf(endUnit) - first});
  }
  open_ = false;
}

bool UnitStepper::stepDue(Nanos now) {
  if (!steps_.running() || steps_.nextStep() > now || !steps_.ready()) return false;
  const SpeakerStepper::Step s = steps_.step();
  const std::int64_t unit = s.unit;
  const int f = s.frequency;
  // The unit sounds what the player reports after its step, up to the next.
  if (open_ && f != openFrequency_) close(unit);
  if (!open_) {
    open_ = true;
    openFrequency_ = f;
    openUnit_ = unit;
  }
  if (!s.busy) close(unit + 1);  // idle from here: what sounded ends with this unit
  return true;
}

std::vector<UnitStepper::Segment> UnitStepper::takeSegments() {
  const std::int64_t next = steps_.nextUnit();
  if (open_ && next > openUnit_) {
    const int f = openFrequency_;
    close(next);
    open_ = true;
    openFrequency_ = f;
    openUnit_ = next;
  }
  std::vector<Segment> out;
  out.swap(done_);
  return out;
}

}  // namespace kavrek
