// SPDX-License-Identifier: GPL-2.0-or-later
// What a recording and its replay both count and sum up as the game goes,
// in exactly the same way, so that a replay can hand every batch of keys to
// the wait that took it and can tell at once when the game goes another way.
//
// Waits are numbered from 1 in the order the game makes them, polls (a
// deadline already passed) included. A wait that a wake-up ended early with
// nothing (the speaker took its next tone, or played its last unit) goes on
// under the same number through the calls the game makes to look again
// (polls that find nothing, the same wait once more, the next step of a tune
// it waits on) until keys come, a deadline is reached or the game waits for
// something else (as it last told: Activity::awaiting). Waits for nothing
// in a row are one wait until keys come. So the number does
// not hang on how many wake-ups came, or just when, which differs between a
// live game and its replay.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace kavrek::record {

class WaitCount {
 public:
  // The game begins a wait until `deadline` at `now`, for what it last
  // told it awaits: its number.
  std::uint64_t begin(Nanos deadline, Nanos now, Awaiting awaiting);
  // The wait has returned at `now`: with keys or not.
  void end(bool keys, Nanos now);
  // The number of the last wait begun (0 before the first).
  std::uint64_t last() const { return number_; }
  // The last wait begun is a new one (not the same one looked at again).
  bool fresh() const { return fresh_; }

 private:
  std::uint64_t number_ = 0;
  bool fresh_ = false;
  bool woken_ = false;                      // the last call ended early with nothing
  bool keys_ = false;                       // the last call took keys
  bool poll_ = false;                       // the last call began at or after its deadline
  Awaiting awaiting_ = Awaiting::kNothing;  // what the wait numbered last is for
  Nanos deadline_ = 0;                      // of the last call
};

// A running digest of what the game has shown: each check folds in the
// screen showing at that moment, so two games that showed the same at every
// check have the same digests. It starts from the recording's start and the
// race's help, so that a recording edited there does not check out either.
class ShownDigest {
 public:
  void start(std::int64_t startTick, bool assist);
  // Every frame the game presents (cheap: its cells are hashed once).
  void shown(const Screen& screen);
  // A check: the digest of all checked so far, this moment included.
  std::uint32_t check();

 private:
  std::uint64_t chain_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace kavrek::record
