// SPDX-License-Identifier: GPL-2.0-or-later
// A program in a pseudo-terminal of 80 x 25 whose output is read as it
// comes, and (unless switched off) fed into a terminal emulator: for the
// tests that play the terminal's side of a conversation (answering queries,
// sending keyboard-protocol reports) and for the benchmarks that time keys
// and screens or measure the program's processor time. Every wait polls
// with a timeout; nothing sleeps a fixed time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Emulator.h"
#include "GameBinary.h"
#include "GameProcess.h"

namespace kavrek::testing {

struct PtyOptions {
  const char* term = "xterm-256color";
  const char* colorterm = nullptr;  // COLORTERM is unset unless given
  // Feed the output to the emulator (screen()). Off for figures that must
  // not include the emulator's own time; raw() is kept either way.
  bool emulate = true;
};

class PtyGame {
 public:
  // Runs the built game with the arguments, or `body` in a child process
  // (its return value the exit status).
  explicit PtyGame(const std::vector<std::string>& args, const char* term = "xterm-256color");
  PtyGame(const std::vector<std::string>& args, const PtyOptions& options);
  explicit PtyGame(const std::function<int()>& body, const char* term = "xterm-256color");
  PtyGame(const std::function<int()>& body, const PtyOptions& options);
  // A program of its own instead of the game.
  PtyGame(const std::string& program, const std::vector<std::string>& args, const PtyOptions& options);
  ~PtyGame();
  PtyGame(const PtyGame&) = delete;
  PtyGame& operator=(const PtyGame&) = delete;

  // Reads output until the condition holds or the timeout passes.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::nanoseconds timeout = std::chrono::seconds(5));
  bool waitForText(std::string_view utf8, std::chrono::nanoseconds timeout = std::chrono::seconds(5));
  // Raw bytes written since `from` (an offset into raw()).
  bool waitForBytes(std::string_view bytes, std::size_t from = 0,
                    std::chrono::nanoseconds timeout = std::chrono::seconds(5));
  // Waits up to `timeout` for output and reads what has come, returning at
  // the first bytes: how many were read (0 when none came in time or the
  // other side has closed).
  std::size_t readSome(std::chrono::nanoseconds timeout);
  // Reads everything that arrives within `duration`: the bytes read.
  std::size_t readFor(std::chrono::nanoseconds duration);
  void write(std::string_view bytes);
  // Closes our side: the program's terminal hangs up.
  void hangUp();
  // Waits for the program to end: its exit status (128 + n for signal n).
  std::optional<int> exitStatus(std::chrono::nanoseconds timeout = std::chrono::seconds(5));
  // The same, but a program still running after the timeout is killed.
  int finish(std::chrono::nanoseconds timeout = std::chrono::seconds(5));

  pid_t pid() const { return pid_; }
  // What the kernel says about the program (bytes read, asleep, CPU).
  GameProcess process() const { return GameProcess(pid_); }
  const std::string& raw() const { return raw_; }
  const Emulator& screen() const { return emulator_; }
  std::string stderrText() const;

 private:
  void start(const std::function<void()>& inChild, const PtyOptions& options);
  void startProgram(const std::string& program, const std::vector<std::string>& args,
                    const PtyOptions& options);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string errPath_;
  std::string raw_;
  Emulator emulator_{25, 80};
  bool emulate_ = true;
  bool closed_ = false;  // the program's side of the terminal has closed
  bool exited_ = false;
  int status_ = 0;
};

}  // namespace kavrek::testing
