// SPDX-License-Identifier: GPL-2.0-or-later
// A private sound server for the sound tests and benchmarks: PulseAudio
// with a null sink (it plays to nothing, and its monitor source gives back
// what it played), reached through its own socket in a directory of its own
// (under /tmp: a socket's path must stay short), with idle sinks suspended
// after a second as a desktop's configuration does. Started and stopped by
// the test or benchmark; PULSE_SERVER points at it while it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace kavrek::testing {

class PulseServer {
 public:
  PulseServer() = default;
  ~PulseServer() { stop(); }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // False (with the reason printed) when no server could be started.
  bool start() {
    char dir[] = "/tmp/kavrek-pulse-XXXXXX";
    if (!mkdtemp(dir)) return false;
    dir_ = dir;
    socket_ = dir_ + "/native";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", dir_.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", dir_.c_str(), 1);
      setenv("PULSE_STATE_PATH", dir_.c_str(), 1);
      const int log = ::open((dir_ + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
      }
      const std::string native = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "-L", "module-null-sink sink_name=kavrek rate=48000", "-L",
             native.c_str(), "-L", "module-suspend-on-idle timeout=1", static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    struct stat st {};
    while (stat(socket_.c_str(), &st) != 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        std::printf("pulseaudio did not start (exit %d; is it installed?)\n", WEXITSTATUS(status));
        pid_ = -1;
        return false;
      }
      if (std::chrono::steady_clock::now() > due) {
        std::printf("pulseaudio did not open its socket\n");
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    return true;
  }

  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    unsetenv("PULSE_SERVER");
    if (!dir_.empty()) {
      const std::string rm = "rm -rf '" + dir_ + "'";
      [[maybe_unused]] const int rc = std::system(rm.c_str());
      dir_.clear();
    }
  }

  pid_t pid() const { return pid_; }
  const std::string& dir() const { return dir_; }
  // The sink's monitor: what the server played.
  static const char* monitor() { return "kavrek.monitor"; }

 private:
  pid_t pid_ = -1;
  std::string dir_;
  std::string socket_;
};

// Processor time and wake-ups (voluntary context switches) of the threads
// of a process, from /proc, thread by thread: a difference counts only the
// threads alive at both ends (a thread may come and go between).
struct ThreadCost {
  std::map<std::string, std::pair<double, long long>> threads;  // cpu seconds, wake-ups

  static ThreadCost of(pid_t pid) {
    ThreadCost c;
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(task, ec)) {
      const std::string tid = entry.path().string();
      std::pair<double, long long> v{0.0, 0};
      std::ifstream sched(tid + "/schedstat");
      long long ns = 0;
      if (sched >> ns) v.first = static_cast<double>(ns) / 1e9;
      std::ifstream status(tid + "/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) v.second = std::atoll(line.c_str() + 24);
      }
      c.threads[entry.path().filename().string()] = v;
    }
    return c;
  }
  // CPU seconds and wake-ups from `before` to this, and the threads counted.
  std::pair<double, long long> since(const ThreadCost& before, int* counted = nullptr) const {
    std::pair<double, long long> d{0.0, 0};
    int n = 0;
    for (const auto& [tid, v] : threads) {
      const auto it = before.threads.find(tid);
      if (it == before.threads.end()) continue;
      d.first += v.first - it->second.first;
      d.second += v.second - it->second.second;
      ++n;
    }
    if (counted) *counted = n;
    return d;
  }
};

}  // namespace kavrek::testing
