// SPDX-License-Identifier: GPL-2.0-or-later
// A file the program writes as the game goes (a transcript, a key recording,
// a WAV recording) may be a pipe or FIFO whose reader is slow or stops. Its
// writes never hold up the game for long: all the waiting for the reader
// over the whole game adds up to at most a fixed budget (one second unless
// told otherwise). Once the budget is spent, or the reader goes away, or a
// write fails, the target is ended: nothing more is written to it and
// error() says why. Whatever was written before stays whole.
//
// The descriptor should be non-blocking where it can block (a pipe, a FIFO,
// a socket); a regular file never waits and costs no budget.
#pragma once

#include <poll.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Platform.h"

namespace kavrek::outlet {

// The waiting a game may ever suffer from one slow target.
constexpr Nanos kBudget = kSecond;

// What a blocked write waits with. By default the steady clock and poll();
// tests give a virtual clock and a reader of their own.
struct Waiting {
  std::function<Nanos()> now;
  // As poll(), with the timeout in milliseconds.
  std::function<int(pollfd* fds, nfds_t n, int timeoutMs)> poll;
};
Waiting realWaiting();

// The files the program writes as the game goes that it opens itself.
enum class OutputFile { kTranscript, kKeyRecording };
// Opens (creates or empties) such a file without following a symbolic link,
// and without waiting for a reader should it be a FIFO; the descriptor is
// left non-blocking, for an Outlet. Returns it, or -1 with a one-line reason
// (naming the file's `kind`) in `error`.
int openOutputFile(const std::string& path, OutputFile kind, std::string& error);

class Outlet {
 public:
  explicit Outlet(int fd = -1, Nanos budget = kBudget, Waiting waiting = realWaiting());

  // The target to write to (the caller keeps and closes it); starts afresh.
  void reset(int fd);
  // A descriptor that, once readable, ends any wait at once (from another
  // thread: the end of the program giving up on a stalled reader), with
  // `why` as the reason.
  void cancelWith(int fd, std::string why);

  // Writes all of the `n` bytes unless the target ends; returns how many
  // reached it.
  std::size_t write(const void* p, std::size_t n);
  bool ended() const { return !error_.empty(); }
  // Why the target was ended; empty while it takes everything.
  const std::string& error() const { return error_; }
  // The waiting for the reader so far.
  Nanos waited() const { return waited_; }
  Nanos budget() const { return budget_; }

 private:
  void end(std::string why);
  int fd_;
  Nanos budget_;
  Waiting waiting_;
  Nanos waited_ = 0;
  bool tookSince_ = false;  // the reader made room while waited for
  int cancelFd_ = -1;
  std::string cancelWhy_;
  std::string error_;
};

// A text the program writes as the game goes (a transcript, a key
// recording): to a descriptor of its own through an Outlet, or handed to a
// function instead (the browser has no files). Once the descriptor's reader
// has cost the game its budget, or a write or the close fails, nothing more
// is written and error() says why.
class TextFile {
 public:
  using Sink = std::function<void(const std::string&)>;
  // Takes over `fd` (closed by close() or at the end).
  explicit TextFile(int fd, Waiting waiting = realWaiting());
  explicit TextFile(Sink sink);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void write(const std::string& text);
  void close();
  // Why the text could not be written in full; empty while it could.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  Outlet outlet_;
  Sink sink_;
  std::string error_;
};

}  // namespace kavrek::outlet
