// SPDX-License-Identifier: GPL-2.0-or-later
// A transcript: the game written as plain text to a file while it is played
// on another front end. TranscriptPlatform passes every call on to the real
// front end and tells the text writer what it presented.
//
// Only the game's thread (the one that makes the transcript) writes it. A
// notice from another thread (the sound output's) is kept and written by the
// game's thread at its next call, just where it would have stood: the thread
// that gives it never waits for the file's reader, and holds nothing the
// game needs while the game waits for that reader.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Forwarding.h"
#include "platform/outlet/Outlet.h"
#include "platform/plain/PlainWriter.h"

namespace kavrek::plain {

class TranscriptPlatform final : public Forwarding {
 public:
  // Takes over `fd` (closed at the end). A slow reader of it may hold up the
  // game by outlet::kBudget in all; then the transcript ends there.
  TranscriptPlatform(std::unique_ptr<Platform> inner, int fd, WriterOptions options = {},
                     outlet::Waiting waiting = outlet::realWaiting());
  // Hands the text to `sink` as it is written, instead of to a file.
  using Sink = outlet::TextFile::Sink;
  TranscriptPlatform(std::unique_ptr<Platform> inner, Sink sink, WriterOptions options = {});
  ~TranscriptPlatform() override;

  void present(const Screen& screen) override;
  void tell(const Activity& activity) override;
  void happened(Event event) override;
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void shutdown() override;
  void notice(std::string_view text) override;

  // After shutdown(): why the transcript could not be written in full, or
  // empty when it was.
  std::string error() const;

  // For a front end below that keeps a clock of its own (a replay): when the
  // text held back is next due, and writing what is due at `now`, as plain
  // text's own scripted front end does while the game waits.
  Nanos due() const;
  void dueAt(Nanos now);

 private:
  void write(const std::string& text);
  void close();
  // Writes the notices other threads gave since the game's last call.
  void writeNotices();
  void writeNotice(std::string_view text);

  // The game's thread's alone:
  outlet::TextFile file_;  // a slow reader holds up the game by its budget at most
  PlainWriter writer_;
  Activity activity_;
  bool finished_ = false;
  const std::thread::id game_ = std::this_thread::get_id();
  // Notices from other threads, not yet written; the lock is never held
  // while anything is written.
  std::mutex noticesMutex_;
  std::vector<std::string> notices_;
};

}  // namespace kavrek::plain
