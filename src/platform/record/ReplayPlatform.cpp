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
      now_(tickStart(recording_.startTick)) {}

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

bool ReplayPlatform::advanceTo(Nanos t) {
  bool alive = true;
  sound_.advance(now_, t, [&](Nanos at, const SpeakerStepper::Step& step) {
    if (heard_ && handOff_ && !follower_.hand(step)) handOff_ = false;
    alive = sleepUntil(at);
    return alive && !woken_;
  });
  if (!alive) return false;
  if (woken_) return true;
  if (!sleepUntil(t)) return false;
  now_ = std::max(now_, t);
  return true;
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
    if (!over_ && next_ < batches.size()) {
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
