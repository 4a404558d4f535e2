// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/record/Trace.h"

namespace kavrek::record {

std::uint64_t WaitCount::begin(Nanos deadline, Nanos now, Awaiting awaiting) {
  // After a wake-up the game looks again (a poll, the same wait once more,
  // or the next step of a tune it waits on): the same wait, until keys come,
  // a deadline is reached or the game waits for something else.
  // Waits for nothing (a tune played in the foreground, a delay) that
  // follow one another with no key taken are one wait: when the speaker's
  // wake-up comes just after the deadline that guards it, as it can in
  // real time, or just before it, as in a replay, the game goes on alike.
  const bool same =
      awaiting == awaiting_ && (woken_ || (awaiting == Awaiting::kNothing && !keys_ && number_ > 0));
  fresh_ = !same;
  if (fresh_) ++number_;
  awaiting_ = awaiting;
  deadline_ = deadline;
  poll_ = deadline <= now;
  return number_;
}

void WaitCount::end(bool keys, Nanos now) {
  keys_ = keys;
  if (keys) {
    woken_ = false;
  } else if (!poll_) {
    woken_ = now < deadline_;  // a sleep ended early with nothing, or ran to its end
  }
  // (A poll that found nothing leaves it as it was.)
}

namespace {
constexpr std::uint64_t kOffset = 14695981039346656037ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= (v >> (8 * i)) & 0xFF;
    h *= kPrime;
  }
  return h;
}
}  // namespace

void ShownDigest::start(std::int64_t startTick, bool assist) {
  chain_ = mix(mix(kOffset, static_cast<std::uint64_t>(startTick)), assist ? 1 : 0);
  frame_ = kOffset;
}

void ShownDigest::shown(const Screen& screen) {
  std::uint64_t h = kOffset;
  for (const Cell& c : screen.cells) {
    h ^= c.ch;
    h *= kPrime;
    h ^= c.attr;
    h *= kPrime;
  }
  frame_ = h;
}

std::uint32_t ShownDigest::check() {
  chain_ = mix(chain_, frame_);
  return static_cast<std::uint32_t>(chain_ ^ (chain_ >> 32));
}

}  // namespace kavrek::record
