// A program running in a pseudo-terminal of 80 x 25, for the benchmarks: its
// output read as it comes, keys written to it, its processor time measured.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrek::bench {

using Clock = long long;  // nanoseconds, monotonic
Clock nowNanos();

class PtyChild {
 public:
  // Runs the program with arguments (TERM as given).
  static PtyChild exec(const std::string& program, const std::vector<std::string>& args,
                       const char* term = "xterm-256color", const char* colorterm = nullptr);
  // Runs the function in the child, its return value the exit status.
  static PtyChild run(const std::function<int()>& body, const char* term = "xterm-256color",
                      const char* colorterm = nullptr);

  // Appends whatever arrives within `timeout` ns; returns the bytes read.
  std::size_t readFor(std::string& into, Clock timeout);
  // Reads until `text` occurs in `into` at or after `from`, or the timeout.
  bool readUntil(std::string& into, std::string_view text, Clock timeout, std::size_t from = 0);
  void write(std::string_view bytes);
  // Waits for the child to end; its exit status (128 + n for signal n).
  int finish(Clock timeout);
  // Processor time used by all the child's threads so far.
  Clock cpuNanos() const;

  pid_t pid = -1;
  int master = -1;
};

}  // namespace kavrek::bench
