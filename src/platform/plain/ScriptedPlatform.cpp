// SPDX-License-Identifier: GPL-2.0-or-later
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/plain/PlainPlatform.h"
#include "platform/tty/Write.h"

namespace kavrek::plain {

// Plays a game from a script: keys come from the bytes of one descriptor, text goes to another,
// and time is the object's own now_. wait() drives it all: it hands over one key, or moves the
// clock to whatever is due next and writes the text that falls due. The writer is used under
// mutex_, which callers of emit() must already hold. Once a write fails or the script has run out,
// gone_ is set and wait() returns false from then on.
ScriptedPlatform::ScriptedPlatform(int inFd, int outFd, WriterOptions options, Nanos start)
    : in_(inFd), out_(outFd), writer_(options), now_(start) {}

void ScriptedPlatform::present(const Screen& screen) {
  std::lock_guard lock(mutex_);
  std::string text;
  writer_.frame(screen, activity_, textTime(now_), text);
  emit(text);
}

bool ScriptedPlatform::emit(const std::string& text) {
  // Empty text is no write at all, so it reports the present state; after one failed write nothing
  // more is tried.
  if (text.empty() || gone_) return !gone_;
  if (!tty::writeAll(out_, text.data(), text.size())) gone_ = true;  // nobody reads us any more
  return !gone_;
}

void ScriptedPlatform::finish() {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  std::string text;
  writer_.finish(text);
  emit(text);
}

bool ScriptedPlatform::nextKey(std::string& key) {
  while (keys_.empty() && !ended_) {
    char buf[4096];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the script just as the end of the file does.
    if (n <= 0) {
      decoder_.end(keys_);
      // An unclosed brace may still give keys here. Then ended_ stays unset; once they are taken,
      // the next read meets the end again and endedAt_ counts from that later time.
      if (keys_.empty()) {
        ended_ = true;
        endedAt_ = now_;
      }
      break;
    }
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), keys_);
    if (!decoder_.error().empty()) {
      // Refused from here on: the keys before it are still typed.
      ended_ = true;
      endedAt_ = now_;
      break;
    }
  }
  if (keys_.empty()) return false;
  key = std::move(keys_.front());
  keys_.pop_front();
  return true;
}

void ScriptedPlatform::started(Nanos now) {
  sound_.start(now);
}

void ScriptedPlatform::advanceTo(Nanos t) {
  sound_.advance(now_, t, [this](Nanos, const SpeakerStepper::Step&) { return !woken_; });
}

bool ScriptedPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  if (gone_) return false;
  woken_ = false;
  if (deadline <= now_) {
    polled_ = true;  // the game looked at the keyboard
    return true;
  }
  for (;;) {
    std::string key;
    // A wait with a deadline gets a key only if the game has polled since the last one; a wait
    // without a deadline gets one at once. Either way it is one key per call.
    if ((!ended_ || !keys_.empty()) && (polled_ || deadline == kForever) && nextKey(key)) {
      out.push_back(KeyEvent{std::move(key)});
      polled_ = false;
      return !gone_;
    }
    // With no keys left, a game that waits forever is ended at once, and so is a refused script;
    // otherwise the game has kAfterEnd more on its clock.
    if (ended_ && keys_.empty() &&
        (deadline == kForever || now_ >= endedAt_ + kAfterEnd || !decoder_.error().empty())) {
      // finish() takes mutex_ itself, so no lock may be held here.
      finish();
      gone_ = true;
      return false;
    }
    if (now_ >= deadline || woken_) return true;
    Nanos next = deadline;
    {
      std::lock_guard lock(mutex_);
      next = std::min(next, textDue(writer_.due()));
    }
    next = std::min(next, sound_.nextStep());
    if (ended_) next = std::min(next, endedAt_ + kAfterEnd);
    advanceTo(std::max(next, now_));
    std::lock_guard lock(mutex_);
    std::string text;
    writer_.tick(textTime(now_), text);
    if (!emit(text)) return false;
  }
}

void ScriptedPlatform::shutdown() {
  finish();
}

void ScriptedPlatform::notice(std::string_view text) {
  std::lock_guard lock(mutex_);
  std::string line;
  writer_.notice(text, line);
  emit(line);
}

}  // namespace kavrek::plain
