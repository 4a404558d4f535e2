// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sim/SimPlatform.h"

#include <algorithm>

#include "platform/Cp437.h"

namespace kavrek {

namespace {
// Keeps virtual time, a time-sorted key queue and the last shown screen for a simulated game run.
// The wait loop drives it: it hands over due keys, asks the idle handler for more when the queue
// is empty, then moves time to the nearest of deadline, display loss, next key and next sound
// step. The reporter is shared by all instances.
SimPlatform::Reporter reporter = nullptr;
}  // namespace

void SimPlatform::setReporter(Reporter r) {
  reporter = r;
}

SimPlatform::SimPlatform(Nanos start) : now_(start), limit_(start + 3 * 3600 * kSecond) {}

void SimPlatform::present(const Screen& screen) {
  shown_ = screen;
  ++frames_;
  if (!toldSinceFrame_) ++untoldFrames_;
  toldSinceFrame_ = false;
}

void SimPlatform::tell(const Activity& activity) {
  ++tells_;
  toldSinceFrame_ = true;
  // tells_ is already counted, so the first tell gets past this even if it equals the default
  // activity.
  if (activity_ == activity && keysTold_ == keysTaken_ && tells_ > 1) return;
  activity_ = activity;
  keysTold_ = keysTaken_;
  if (keepLog_) told_.push_back({now_, activity, keysTaken_});
}

void SimPlatform::happened(Event event) {
  switch (event) {
    case Event::kKeyTaken: ++keysTaken_; break;
    case Event::kAssistOn: assistOn_ = true; break;
  }
}

void SimPlatform::keyAt(Nanos at, std::string code) {
  // upper_bound puts a key after those with the same time, so equal times keep their scheduling
  // order.
  auto pos = std::upper_bound(events_.begin(), events_.end(), at,
                              [](Nanos t, const Scheduled& s) { return t < s.at; });
  events_.insert(pos, Scheduled{at, std::move(code)});
}

void SimPlatform::press(std::string code, Nanos after) {
  Nanos base = now_;
  // With now at 100 ms and the last key at 300 ms, an `after` of 20 ms gives 320 ms.
  if (!events_.empty()) base = std::max(base, events_.back().at);
  keyAt(base + after, std::move(code));
}

void SimPlatform::type(std::string_view text, Nanos spacing) {
  for (char c : text) press(std::string(1, c), spacing);
}

void SimPlatform::started(Nanos now) {
  sound_.start(now);
}

void SimPlatform::advanceTo(Nanos t) {
  sound_.advance(now_, t, [this](Nanos at, const SpeakerStepper::Step&) {
    ++units_;
    const int f = source_->frequency();
    if (f != lastFrequency_) {
      tones_.push_back({at, f});
      lastFrequency_ = f;
    }
    return !woken_;
  });
}

bool SimPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  woken_ = false;
  for (;;) {
    // Checked before delivery, so a key due exactly when the display goes is not handed over.
    if (now_ >= goneAt_ || failure_ != SimFailure::kNone) return false;
    bool delivered = false;
    while (!events_.empty() && events_.front().at <= now_) {
      out.push_back(KeyEvent{std::move(events_.front().code)});
      events_.pop_front();
      delivered = true;
    }
    if (delivered || deadline <= now_ || woken_) return true;
    if (events_.empty() && idle_) {
      idle_(*this);
      // A key the handler made due already is delivered before time moves.
      if (!events_.empty() && events_.front().at <= now_) continue;
    }
    Nanos next = std::min(deadline, goneAt_);
    if (!events_.empty()) next = std::min(next, events_.front().at);
    next = std::min(next, sound_.nextStep());
    if (next == kForever) {
      fail(SimFailure::kStalled, "the game waits for a key and none is scheduled");
      return false;
    }
    // A wait may still end exactly at the limit.
    if (next > limit_) {
      fail(SimFailure::kTimeLimit, "virtual time limit passed");
      return false;
    }
    advanceTo(next);
  }
}

void SimPlatform::fail(SimFailure f, std::string_view what) {
  failure_ = f;
  failureReport_ = std::string(what) + ":\n" + dump();
  // wait() returns early once failure_ is set, so a run reports at most one failure.
  if (f != expected_ && reporter) reporter(failureReport_);
}

std::string SimPlatform::dump() const {
  std::string out;
  for (int r = 1; r <= Screen::kRows; ++r) {
    std::string row = shown_.rowText(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += cp437::toUtf8(row);
    out += '\n';
  }
  return out;
}

}  // namespace kavrek
