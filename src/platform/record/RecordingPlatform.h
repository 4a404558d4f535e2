// SPDX-License-Identifier: GPL-2.0-or-later
// Recording a game as it is played: wraps whichever front end runs and
// writes, line by line as they come, the keys each wait of the game took
// with the wait's number and the clock tick it took them at, and checks of
// what the game showed (see RecordingFile.h and Trace.h). So that the
// recording holds exactly what the game saw, the clock reading is taken
// once each time a wait returns and stays the same until the next wait.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Forwarding.h"
#include "platform/outlet/Outlet.h"
#include "platform/record/RecordingFile.h"
#include "platform/record/Trace.h"

namespace kavrek::record {

class RecordingPlatform final : public Forwarding {
 public:
  // Takes over `fd` (closed at the end); `version` is the program's.
  // `assist`: the refuelling race's help is on; `language`: the game's texts.
  RecordingPlatform(std::unique_ptr<Platform> inner, int fd, std::string version, bool assist = false,
                    std::string language = std::string(kGameLanguage));
  // The same text handed, piece by piece as it comes, to `sink` instead of
  // a file (the browser keeps it for the page's download).
  using Sink = outlet::TextFile::Sink;
  RecordingPlatform(std::unique_ptr<Platform> inner, Sink sink, std::string version, bool assist = false,
                    std::string language = std::string(kGameLanguage));
  ~RecordingPlatform() override;

  Nanos now() override;
  void present(const Screen& screen) override;
  void tell(const Activity& activity) override;
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void shutdown() override;

  // After shutdown(): why the recording could not be written in full, or
  // empty when it was.
  std::string error() const;

 private:
  void begin();
  std::int64_t sinceStart() const { return tickAt(reading_) - startTick_; }
  void write(const std::string& text);
  void close();
  // What the game shows now, after the last wait begun.
  Check here();

  outlet::TextFile file_;  // a slow reader holds up the game by its budget at most
  std::string version_;
  bool assist_;
  std::string language_;
  bool begun_ = false;
  bool ended_ = false;
  Nanos reading_ = 0;
  std::int64_t startTick_ = 0;
  WaitCount waits_;
  ShownDigest shown_;
  std::uint32_t screen_ = 0;
  Awaiting awaiting_ = Awaiting::kNothing;  // as the game last told it        // as the game last told it
  bool screenChecked_ = false;              // a check was written for screen_
  bool lateWritten_ = false;                // an "@" line for the wait numbered last
  mutable std::mutex mutex_;                // file_, whose error is read from main
};

}  // namespace kavrek::record
