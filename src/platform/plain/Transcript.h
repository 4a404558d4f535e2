// SPDX-License-Identifier: GPL-2.0-or-later
// A transcript: the game written as plain text to a file while it is played
// on another front end. TranscriptPlatform passes every call on to the real
// front end and tells the text writer what it presented.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/outlet/Outlet.h"
#include "platform/plain/PlainWriter.h"

namespace kavrek::plain {

// Opens (creates or empties) the file for a transcript without following a
// symbolic link, and without waiting for a reader should it be a FIFO.
// Returns the descriptor, or -1 with a one-line reason in `error`.
int openTranscriptFile(const std::string& path, std::string& error);
// The same for the other file the program writes as it goes; `kind` names
// it in the reason.
enum class OutputFile { kTranscript, kKeyRecording };
int openOutputFile(const std::string& path, OutputFile kind, std::string& error);

class TranscriptPlatform final : public Platform {
 public:
  // Takes over `fd` (closed at the end). A slow reader of it may hold up the
  // game by outlet::kBudget in all; then the transcript ends there.
  TranscriptPlatform(std::unique_ptr<Platform> inner, int fd, WriterOptions options = {},
                     outlet::Waiting waiting = outlet::realWaiting());
  // Hands the text to `sink` as it is written, instead of to a file.
  using Sink = outlet::TextFile::Sink;
  TranscriptPlatform(std::unique_ptr<Platform> inner, Sink sink, WriterOptions options = {});
  ~TranscriptPlatform() override;

  Nanos now() override { return inner_->now(); }
  void present(const Screen& screen) override;
  void tell(const Activity& activity) override;
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void wake() override { inner_->wake(); }
  void shutdown() override;
  void notice(std::string_view text) override;

  // After shutdown(): why the transcript could not be written in full, or
  // empty when it was.
  std::string error() const;

  // For a front end below that keeps a clock of its own (a replay): when the
  // text held back is next due, and writing what is due at `now`, as plain
  // text's own scripted front end does while the game waits.
  Nanos due();
  void dueAt(Nanos now);

 private:
  void write(const std::string& text);
  void close();

  std::unique_ptr<Platform> inner_;
  outlet::TextFile file_;  // a slow reader holds up the game by its budget at most
  mutable std::mutex mutex_;
  PlainWriter writer_;
  Activity activity_;
  bool finished_ = false;
};

}  // namespace kavrek::plain
