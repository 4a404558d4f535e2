// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/record/ReplayPlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/KeyCodes.h"
#include "platform/messages/Messages.h"

namespace kavrek::record {
namespace {

class NoDisplay final : public Platform {
 public:
  Nanos now() override { return 0; }
  void present(const Screen&) override {}
  bool wait(Nanos, std::vector<KeyEvent>&) override { return true; }
  void wake() override {}
  void shutdown() override {}
};

}  // namespace

bool loadRecording(const std::string& path, const std::string& version, Recording& out, std::string& error) {
  // Non-blocking, so that a FIFO with no writer cannot hold up the start;
  // only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = messages::format("cannot read the key recording %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  std::string text;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = messages::format("cannot read the key recording %s: %s", path.c_str(), std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    error = messages::format("%s is not a key recording (not a regular file)", path.c_str());
    ok = false;
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxBytes) {
    error = messages::format("%s is larger than any key recording", path.c_str());
    ok = false;
  }
  // Read at most one byte more than a recording may hold: a file that grows
  // meanwhile is refused too.
  while (ok && text.size() <= kMaxBytes) {
    char buf[65536];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = messages::format("cannot read the key recording %s: %s", path.c_str(), std::strerror(errno));
      ok = false;
    }
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return false;
  std::string why;
  if (!parseRecording(text, out, why)) {
    error = path + ": " + why;
    return false;
  }
  return canReplay(out.version, version, error);
}

std::unique_ptr<Platform> noDisplay() {
  return std::make_unique<NoDisplay>();
}

ReplayPlatform::ReplayPlatform(std::unique_ptr<Platform> inner, Recording recording, bool paced,
                               SoundOutput* heard)
    : Forwarding(std::move(inner)),
      recording_(std::move(recording)),
      paced_(paced),
      heard_(heard),
      now_(tickStart(recording_.startTick)) {
  shown_.start(recording_.startTick, recording_.assist);
}

Nanos ReplayPlatform::lastCall() const {
  std::int64_t last = recording_.batches.empty() ? 0 : recording_.batches.back().tick;
  if (recording_.ending != Ending::kNone) last = std::max(last, recording_.endTick);
  return at(last) + kGrace;
}

bool ReplayPlatform::watch(std::vector<KeyEvent>& got, Nanos realDeadline) {
  got.clear();
  const bool alive = inner().wait(realDeadline, got);
  for (const KeyEvent& e : got) {
    if (e.code == keys::kEsc) {
      stopped_ = true;
      over_ = true;
      return false;
    }
  }
  if (!alive) over_ = true;  // the window was closed, the terminal hung up
  return alive;
}

void ReplayPlatform::begin() {
  if (begun_) return;
  begun_ = true;
  realStart_ = inner().now();
  clockStart_ = now_;
}

bool ReplayPlatform::sleepUntil(Nanos t) {
  if (!paced_) return true;
  const Nanos real = realStart_ + (t - clockStart_);
  std::vector<KeyEvent> got;
  do {
    if (!watch(got, real)) return false;
  } while (inner().now() < real);
  return true;
}

bool ReplayPlatform::advanceTo(Nanos t, bool untilWoken) {
  for (;;) {
    const Nanos unit = sound_.nextStep();  // kForever while the speaker is idle
    Nanos due = due_ ? due_() : kForever;
    if (due <= now_) due = kForever;  // written when the wait began
    const Nanos step = std::min({unit, due, t});
    if (unit == step) {
      now_ = std::max(now_, unit);
      const SpeakerStepper::Step s = sound_.step();
      if (heard_ && handOff_ && !follower_.hand(s)) handOff_ = false;
    }
    if (!sleepUntil(step)) return false;
    now_ = std::max(now_, step);
    // The text above has what it holds written as the clock comes to it.
    if (reached_ && due <= now_) reached_(now_);
    if (unit == step && woken_ && untilWoken) return true;
    if (unit != step && step == t) return true;
  }
}

bool ReplayPlatform::end(std::string why) {
  problem_ = std::move(why);
  over_ = true;
  return false;
}

bool ReplayPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  if (over_) return false;
  begin();
  woken_ = false;
  std::vector<KeyEvent> got;
  if (paced_ && !watch(got, 0)) return false;  // shows the frame, sees Esc
  if (recording_.format == kFirstFormat) return byTick(deadline, out);
  const std::uint64_t number = waits_.begin(deadline, now_, awaiting_);
  if (waits_.fresh() && number % kCheckEvery == 0) {
    expectCheck(number - 1);
    if (over_) return false;
  }
  const std::vector<Check>& checks = recording_.checks;
  if (nextCheck_ < checks.size() && checks[nextCheck_].wait < number)
    return differ(
        messages::format("the recording shows a new screen (%u) before this wait, the game does not",
                         checks[nextCheck_].screen));
  const std::size_t before = out.size();
  const bool alive = byWait(number, deadline, out);
  waits_.end(out.size() > before, now_);
  return alive;
}

bool ReplayPlatform::differ(const std::string& how) {
  return end(messages::format("the game went another way at tick %lld (wait %llu, screen %u): %s",
                              static_cast<long long>(tickNow()),
                              static_cast<unsigned long long>(waits_.last()), screen_, how.c_str()));
}

void ReplayPlatform::tell(const Activity& activity) {
  awaiting_ = activity.awaiting;
  if (activity.screen != screen_) {
    screen_ = activity.screen;
    screenChecked_ = false;
  }
  inner().tell(activity);
}

void ReplayPlatform::present(const Screen& screen) {
  inner().present(screen);
  if (recording_.format == kFirstFormat) return;
  shown_.shown(screen);
  if (!screenChecked_) {
    screenChecked_ = true;
    expectCheck(waits_.last());
  }
}

void ReplayPlatform::expectCheck(std::uint64_t wait) {
  if (over_) return;
  const Check got{wait, tickNow(), screen_, shown_.check()};
  const std::vector<Check>& checks = recording_.checks;
  // A recording cut short has nothing more to check against.
  if (nextCheck_ >= checks.size() && recording_.ending == Ending::kNone) return;
  if (nextCheck_ >= checks.size() || checks[nextCheck_].wait > wait) {
    differ(messages::tr("it shows a new screen where the recording has none"));
    return;
  }
  const Check& want = checks[nextCheck_++];
  if (want.wait < wait) {
    differ(messages::format("the recording shows a new screen (%u) after wait %llu, the game does not",
                            want.screen, static_cast<unsigned long long>(want.wait)));
  } else if (got.tick < want.tick - kSlack || got.tick > want.tick + kSlack) {
    differ(messages::format("it shows screen %u at another tick than the recording (%lld)", want.screen,
                            static_cast<long long>(want.tick)));
  } else if (want.screen != got.screen || want.digest != got.digest) {
    differ(messages::format("it shows other than the recording (screen %u, digest %08x)", want.screen,
                            want.digest));
  }
}

bool ReplayPlatform::alike(const Check& got, const Check& want) {
  return got.wait == want.wait && got.screen == want.screen && got.digest == want.digest &&
         got.tick >= want.tick - kSlack && got.tick <= want.tick + kSlack;
}

bool ReplayPlatform::byWait(std::uint64_t number, Nanos deadline, std::vector<KeyEvent>& out) {
  const std::vector<Batch>& batches = recording_.batches;
  const bool ended = recording_.ending != Ending::kNone;
  for (;;) {
    const bool poll = deadline <= now_;
    const Batch* next = next_ < batches.size() ? &batches[next_] : nullptr;
    if (next && next->wait < number)
      return differ(messages::format("the recording's keys for wait %llu (tick %lld) were not taken",
                                     static_cast<unsigned long long>(next->wait),
                                     static_cast<long long>(next->tick)));
    if (!next && ended && number > recording_.end.wait)
      return end(messages::format("the game goes on past the end of the recording (tick %lld)",
                                  static_cast<long long>(tickNow())));
    if (next && next->wait == number && !next->keys.empty()) {
      if (tickNow() > next->tick + kSlack)
        return differ(messages::format("it takes the keys of this wait later than the recording (tick %lld)",
                                       static_cast<long long>(next->tick)));
      // Handed over at once within their tick, or else just after its start,
      // as a key comes within a tick. A poll of its own that took them looked
      // at the keyboard in that tick (the game came to it late); a poll that
      // looks again after a wake-up before it leaves them to the wait that
      // follows.
      const Nanos due = at(next->tick) + 1;
      if (tickNow() < next->tick) {
        if (poll && !waits_.fresh()) return true;
        if (!advanceTo(due, !poll)) return false;
        if (now_ < due) return true;  // woken: the game looks again
        now_ = std::max(now_, due);
      }
      for (const std::string& k : next->keys) out.push_back(KeyEvent{k});
      ++next_;
      // The display may have gone away with these keys.
      if (next_ < batches.size() || recording_.ending != Ending::kGone || number != recording_.end.wait)
        return true;
      next = nullptr;
    }
    if (!next && recording_.ending == Ending::kGone && number == recording_.end.wait) {
      // The display went away here when the game was played.
      const Nanos goneAt = at(recording_.endTick);
      if (now_ < goneAt && out.empty()) {
        if (!advanceTo(goneAt, !poll)) return false;
        if (now_ < goneAt) return true;
      }
      const Check got{number, tickNow(), screen_, shown_.check()};
      if (!alike(got, recording_.end))
        return differ(messages::format("the display went away at tick %lld, on another screen",
                                       static_cast<long long>(recording_.endTick)));
      over_ = true;
      return false;
    }
    if (poll) return endedLate(number);
    // The game was past this wait by the end of the tick of the next line.
    Nanos limit = kForever;
    if (next) {
      limit = at(next->tick + 1 + kSlack);
    } else if (ended) {
      limit = at(recording_.endTick + 1 + kSlack);
    } else if (deadline == kForever) {
      return end(messages::format("the game waits for a key at tick %lld, and the recording has none left",
                                  static_cast<long long>(tickNow())));
    } else {
      limit = lastCall();
    }
    if (now_ >= limit) {
      if (!next && !ended)
        return end(messages::format("the game goes on past the end of the recording (tick %lld)",
                                    static_cast<long long>(tickNow())));
      return differ(next
                        ? messages::format(
                              "it waits on where the recording's next keys (wait %llu, tick %lld) "
                              "came sooner",
                              static_cast<unsigned long long>(next->wait), static_cast<long long>(next->tick))
                        : messages::format("it waits on past the recording's end (tick %lld)",
                                           static_cast<long long>(recording_.endTick)));
    }
    if (!advanceTo(std::min(deadline, limit))) return false;
    if (now_ >= deadline) return endedLate(number);
    if (woken_) return true;
  }
}

bool ReplayPlatform::endedLate(std::uint64_t number) {
  const std::vector<Batch>& batches = recording_.batches;
  if (next_ >= batches.size() || batches[next_].wait != number || !batches[next_].keys.empty()) return true;
  // When played, the game came back from this wait late, at this tick.
  const std::int64_t tick = batches[next_++].tick;
  if (tickNow() > tick + kSlack)
    return differ(messages::format("it comes back from this wait later than the recording (tick %lld)",
                                   static_cast<long long>(tick)));
  if (tickNow() < tick && !advanceTo(at(tick) + 1, false)) return false;
  return true;
}

bool ReplayPlatform::byTick(Nanos deadline, std::vector<KeyEvent>& out) {
  const std::vector<Batch>& batches = recording_.batches;
  for (;;) {
    // Keys come to a wait that sleeps from their tick on, as when played: a
    // key goes down within a tick, hardly ever just while the game looks at
    // the keyboard without waiting, or at the very moment a wait ends. So
    // they come just after the tick's start, never on it: a wait or a delay
    // that ends at that start ends before the key, as it did when played.
    const bool sleeps = deadline > now_;
    Nanos next = deadline;
    if (next_ < batches.size()) {
      const Nanos due = at(batches[next_].tick) + 1;
      if (now_ >= due && sleeps) {
        for (const std::string& k : batches[next_].keys) out.push_back(KeyEvent{k});
        ++next_;
        return true;
      }
      next = std::min(next, due);
    } else if (recording_.ending == Ending::kGone) {
      // The display went away here when the game was played.
      if (now_ >= at(recording_.endTick) && sleeps) {
        over_ = true;
        return false;
      }
      next = std::min(next, at(recording_.endTick));
    } else if (deadline == kForever) {
      return end(messages::format("the game waits for a key at tick %lld, and the recording has none left",
                                  static_cast<long long>(tickAt(now_) - recording_.startTick)));
    } else if (now_ >= lastCall()) {
      return end(messages::format("the game goes on past the end of the recording (tick %lld)",
                                  static_cast<long long>(tickAt(now_) - recording_.startTick)));
    } else {
      next = std::min(next, lastCall());
    }
    if (now_ >= deadline || woken_) return true;
    if (!advanceTo(std::max(next, now_))) return false;
  }
}

void ReplayPlatform::shutdown() {
  if (!shut_) {
    shut_ = true;
    const std::vector<Batch>& batches = recording_.batches;
    if (!over_ && recording_.format != kFirstFormat && next_ == batches.size() &&
        recording_.ending == Ending::kEnded) {
      const Check got{waits_.last(), tickNow(), screen_, shown_.check()};
      const Check& want = recording_.end;
      if (nextCheck_ < recording_.checks.size()) {
        differ(messages::format("the game ended before the recording's screen %u",
                                recording_.checks[nextCheck_].screen));
      } else if (got.wait != want.wait || got.tick < want.tick - kSlack || got.tick > want.tick + kSlack) {
        differ(messages::format("it ended where the recording goes on to wait %llu, tick %lld",
                                static_cast<unsigned long long>(want.wait),
                                static_cast<long long>(want.tick)));
      } else if (!alike(got, want)) {
        differ(messages::tr("it ended on another screen than the recording"));
      }
    } else if (!over_ && next_ < batches.size()) {
      const std::size_t left = batches.size() - next_;
      problem_ = messages::formatCount(
          "the game ended at tick %lld with %lld line of keys of the recording left (from tick %lld on)",
          "the game ended at tick %lld with %lld lines of keys of the recording left (from tick %lld on)",
          left, static_cast<long long>(tickAt(now_) - recording_.startTick), static_cast<long long>(left),
          static_cast<long long>(batches[next_].tick));
    }
  }
  inner().shutdown();
}

bool ReplayPlatform::Heard::hand(const SpeakerStepper::Step& s) {
  const std::size_t h = handed_.load(std::memory_order_relaxed);
  if (h - taken_.load(std::memory_order_acquire) >= kSize) return false;
  steps_[h % kSize] = s;
  handed_.store(h + 1, std::memory_order_release);
  return true;
}

void ReplayPlatform::Heard::stepUnit() {
  const std::size_t t = taken_.load(std::memory_order_relaxed);
  if (t == handed_.load(std::memory_order_acquire)) return;  // never stepped before ready()
  const SpeakerStepper::Step& s = steps_[t % kSize];
  frequency_.store(s.frequency, std::memory_order_relaxed);
  busy_.store(s.busy, std::memory_order_relaxed);
  taken_.store(t + 1, std::memory_order_release);
}

void ReplayPlatform::attach(SoundSource* source) {
  sound_.attach(source);
  if (!heard_) return;
  heard_->attach(&follower_);
}

void ReplayPlatform::started(Nanos now) {
  // The output heard goes by the front end's clock, paced with this one.
  begin();
  if (heard_) heard_->started(paced_ ? realStart_ + (now - clockStart_) : now);
  sound_.start(now);
}

void ReplayPlatform::close() {
  if (!heard_) return;
  if (!paced_) {
    heard_->close();
    return;
  }
  // What this clock stepped is played (and recorded) to its end: the output
  // is given the time it is behind.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::nanoseconds(kSecond / 2);
  while (handOff_ && !follower_.drained() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  heard_->close();
}

}  // namespace kavrek::record
