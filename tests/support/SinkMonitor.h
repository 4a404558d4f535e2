// SPDX-License-Identifier: GPL-2.0-or-later
// What a private sound server (PulseServer) played, read back from its null
// sink's monitor with parec: every sample in order, and when each block of
// them arrived. For the sound tests and benchmarks; with the helpers that
// find a stretch of sound in it and the silences inside one.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "PulseServer.h"

namespace kavrek::testing {

class SinkMonitor {
 public:
  SinkMonitor() = default;
  ~SinkMonitor() { stop(); }
  SinkMonitor(const SinkMonitor&) = delete;
  SinkMonitor& operator=(const SinkMonitor&) = delete;

  // Starts parec on the server's monitor: 48 kHz, mono, 16 bits.
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      execlp("parec", "parec", "-d", PulseServer::monitor(), "--raw", "--format=s16le", "--rate=48000",
             "--channels=1", "--latency-msec=2", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
    thread_ = std::thread([this] { read(); });
    return true;
  }
  // Stops reading; what was read stays.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::vector<std::int16_t> samples() const {
    std::lock_guard lock(m_);
    return samples_;
  }
  std::size_t size() const {
    std::lock_guard lock(m_);
    return samples_.size();
  }
  // When the block holding sample i arrived (CLOCK_MONOTONIC, ns; 0 if not yet).
  std::int64_t arrival(std::size_t i) const {
    std::lock_guard lock(m_);
    for (const auto& [end, at] : blocks_) {
      if (i < end) return at;
    }
    return 0;
  }

 private:
  static std::int64_t now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
  }
  void read() {
    unsigned char buf[4096];
    int odd = -1;  // a byte left over from the last read
    for (;;) {
      const ssize_t r = ::read(fd_, buf, sizeof buf);
      if (r <= 0) return;
      const std::int64_t at = now();
      std::lock_guard lock(m_);
      for (ssize_t i = 0; i < r; ++i) {
        if (odd < 0) {
          odd = buf[i];
        } else {
          samples_.push_back(static_cast<std::int16_t>(odd | (buf[i] << 8)));
          odd = -1;
        }
      }
      blocks_.emplace_back(samples_.size(), at);
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread thread_;
  mutable std::mutex m_;
  std::vector<std::int16_t> samples_;
  std::vector<std::pair<std::size_t, std::int64_t>> blocks_;  // end sample, arrival
};

// The first sample at or after `from` that is not 0 (s.size() if none).
inline std::size_t firstSound(const std::vector<std::int16_t>& s, std::size_t from) {
  while (from < s.size() && s[from] == 0) ++from;
  return from;
}

// Where a stretch of sound that begins at `from` ends: at the first run of
// `quiet` zero samples (a square wave has single zeros at its edges, never
// such a run), or at the end of s.
inline std::size_t soundEnd(const std::vector<std::int16_t>& s, std::size_t from, std::size_t quiet) {
  std::size_t zeros = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    zeros = s[i] == 0 ? zeros + 1 : 0;
    if (zeros == quiet) return i + 1 - quiet;
  }
  return s.size();
}

// The runs of at least `minRun` zero samples in s[from, to): (start, length).
inline std::vector<std::pair<std::size_t, std::size_t>> silences(const std::vector<std::int16_t>& s,
                                                                 std::size_t from, std::size_t to,
                                                                 std::size_t minRun) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t run = 0;
  for (std::size_t i = from; i <= to && i <= s.size(); ++i) {
    if (i < to && i < s.size() && s[i] == 0) {
      ++run;
      continue;
    }
    if (run >= minRun) out.emplace_back(i - run, run);
    run = 0;
  }
  return out;
}

}  // namespace kavrek::testing
