// SPDX-License-Identifier: GPL-2.0-or-later
// What the kernel says about the running game: how many bytes it has read
// from its terminal, whether its main thread is asleep in its wait for
// input, and the processor time its threads have used. A key that ends a pause leaves the screen as it was,
// so this is how a player's helper knows the key was taken and the next pause has begun.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace kavrek::testing {

class GameProcess {
 public:
  explicit GameProcess(pid_t pid = 0) : pid_(pid) {}
  pid_t pid() const { return pid_; }

  // The command name, empty once the process is gone.
  std::string name() const { return firstLine("comm"); }

  // Bytes the process has read so far. Once running, with sound off, the
  // game reads nothing but its terminal; with sound, a wake-up from the
  // sound player also counts (8 bytes).
  long long bytesRead() const {
    std::istringstream io(slurp("io"));
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
      if (key == "rchar:") return value;
    }
    return -1;
  }

  // The main thread sleeps in its poll for input or the clock.
  bool waitingForInput() const { return firstLine("wchan").find("poll") != std::string::npos; }

  // Processor time used by all the process's threads so far, in
  // nanoseconds.
  long long cpuNanos() const {
    long long total = 0;
    const std::string dir = "/proc/" + std::to_string(pid_) + "/task";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return 0;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + e->d_name + "/schedstat");
      long long onCpu = 0;
      if (in >> onCpu) total += onCpu;
    }
    closedir(d);
    return total;
  }

  // Polls until the process has read `before + count` bytes and is asleep
  // in its wait again: a key sent is then taken and the pause after it runs.
  template <class Rep, class Period>
  bool settled(long long before, long long count, std::chrono::duration<Rep, Period> timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int asleep = 0;
    for (;;) {
      // Asleep twice in a row with everything read: not caught in passing.
      if (bytesRead() >= before + count && waitingForInput()) {
        if (++asleep == 2) return true;
      } else {
        asleep = 0;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  std::string slurp(const std::string& file) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/" + file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string firstLine(const std::string& file) const {
    std::string s = slurp(file);
    const auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
  }

  pid_t pid_;
};

}  // namespace kavrek::testing
