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

RecordingPlatform::~RecordingPlatform() {
  close();
}

void RecordingPlatform::begin() {
  if (begun_) return;
  begun_ = true;
  reading_ = inner().now();
  startTick_ = tickAt(reading_);
  write(headerText(version_, startTick_, assist_, language_));
}

Nanos RecordingPlatform::now() {
  begin();
  return reading_;
}

bool RecordingPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  begin();
  const std::size_t before = out.size();
  const bool alive = inner().wait(deadline, out);
  reading_ = std::max(reading_, inner().now());
  if (out.size() > before) {
    Batch batch{sinceStart(), {}};
    for (std::size_t i = before; i < out.size(); ++i) batch.keys.push_back(out[i].code);
    write(batchText(batch));
  }
  if (!alive && !ended_) {
    ended_ = true;
    write(endText(Ending::kGone, sinceStart()));
  }
  return alive;
}

void RecordingPlatform::shutdown() {
  begin();
  if (!ended_) {
    ended_ = true;
    reading_ = std::max(reading_, inner().now());
    write(endText(Ending::kEnded, sinceStart()));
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
