// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/record/RecordingPlatform.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/record/RecordingFile.h"

namespace kavrek::record {

RecordingPlatform::RecordingPlatform(std::unique_ptr<Platform> inner, int fd, std::string version,
                                     bool assist, std::string language)
    : Forwarding(std::move(inner)),
      file_(fd),
      version_(std::move(version)),
      assist_(assist),
      language_(std::move(language)) {}

RecordingPlatform::RecordingPlatform(std::unique_ptr<Platform> inner, Sink sink, std::string version,
                                     bool assist, std::string language)
    : Forwarding(std::move(inner)),
      file_(std::move(sink)),
      version_(std::move(version)),
      assist_(assist),
      language_(std::move(language)) {}

// Writes no ending: without a shutdown() or a lost display the recording simply stops after its
// last batch.
RecordingPlatform::~RecordingPlatform() {
  close();
}

void RecordingPlatform::begin() {
  if (begun_) return;
  begun_ = true;
  reading_ = inner().now();
  startTick_ = tickAt(reading_);
  shown_.start(startTick_, assist_);
  write(headerText(version_, startTick_, assist_, kFormat, language_));
}

Nanos RecordingPlatform::now() {
  begin();
  return reading_;
}

Check RecordingPlatform::here() {
  return Check{waits_.last(), sinceStart(), screen_, shown_.check()};
}

void RecordingPlatform::tell(const Activity& activity) {
  awaiting_ = activity.awaiting;
  if (activity.screen != screen_) {
    screen_ = activity.screen;
    screenChecked_ = false;
  }
  inner().tell(activity);
}

void RecordingPlatform::present(const Screen& screen) {
  begin();
  inner().present(screen);
  shown_.shown(screen);
  // The first frame of every screen is checked.
  if (!screenChecked_) {
    screenChecked_ = true;
    write(checkText(here()));
  }
}

bool RecordingPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  begin();
  const std::uint64_t number = waits_.begin(deadline, reading_, awaiting_);
  if (waits_.fresh()) lateWritten_ = false;
  // And what the game shows now, every so many waits.
  if (waits_.fresh() && number % kCheckEvery == 0) {
    Check c{number - 1, sinceStart(), screen_, shown_.check()};
    write(checkText(c));
  }
  const std::size_t before = out.size();
  const Nanos from = reading_;
  const bool poll = deadline <= from;
  const bool alive = inner().wait(deadline, out);
  reading_ = std::max(reading_, inner().now());
  if (out.size() > before) {
    Batch batch{number, sinceStart(), {}};
    for (std::size_t i = before; i < out.size(); ++i) batch.keys.push_back(out[i].code);
    write(batchText(batch));
  } else if (alive && (poll || reading_ >= deadline) && !lateWritten_) {
    // It ended without keys: when the game saw the clock past where it
    // would stand in a replay (the deadline, or for a poll where it was),
    // the recording says so, once for each wait.
    if (tickAt(reading_) > tickAt(poll ? from : deadline)) {
      lateWritten_ = true;
      write(batchText(Batch{number, sinceStart(), {}}));
    }
  }
  waits_.end(out.size() > before, reading_);
  if (!alive && !ended_) {
    ended_ = true;
    write(endText(Ending::kGone, here()));
  }
  return alive;
}

void RecordingPlatform::shutdown() {
  begin();
  if (!ended_) {
    ended_ = true;
    // At the tick the game last saw: what the end takes in real time
    // afterwards (the sound fading out at the device) is not the game's.
    write(endText(Ending::kEnded, here()));
  }
  close();
  inner().shutdown();
}

void RecordingPlatform::write(const std::string& text) {
  std::lock_guard lock(mutex_);
  file_.write(text);
}

void RecordingPlatform::close() {
  std::lock_guard lock(mutex_);
  file_.close();
}

std::string RecordingPlatform::error() const {
  std::lock_guard lock(mutex_);
  return file_.error();
}

}  // namespace kavrek::record
