// A program in a pseudo-terminal whose output is read into a terminal
// emulator, for the tests that must play the terminal's side of a
// conversation (answering queries, sending keyboard-protocol reports). Every
// wait polls with a timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Emulator.h"

namespace kavrek::testing {

class PtyGame {
 public:
  // Runs the built game with the arguments, or `body` in a child process.
  explicit PtyGame(const std::vector<std::string>& args, const char* term = "xterm-256color");
  explicit PtyGame(const std::function<int()>& body, const char* term = "xterm-256color");
  ~PtyGame();
  PtyGame(const PtyGame&) = delete;
  PtyGame& operator=(const PtyGame&) = delete;

  // Reads output until the condition holds or the timeout passes.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool waitForText(std::string_view utf8, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Raw bytes written since `from` (an offset into raw()).
  bool waitForBytes(std::string_view bytes, std::size_t from = 0,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void write(std::string_view bytes);
  // Closes our side: the program's terminal hangs up.
  void hangUp();
  // Waits for the program to end: its exit status (128 + n for signal n).
  std::optional<int> exitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  const std::string& raw() const { return raw_; }
  const Emulator& screen() const { return emulator_; }
  std::string stderrText() const;

 private:
  void start(const std::function<void()>& inChild, const char* term);
  bool readSome(int timeoutMs);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string errPath_;
  std::string raw_;
  Emulator emulator_{25, 80};
  bool exited_ = false;
};

}  // namespace kavrek::testing
