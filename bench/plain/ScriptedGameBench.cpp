// SPDX-License-Identifier: GPL-2.0-or-later
// A whole scripted game through the plain front end: wall and processor
// time per game and the bytes and lines it writes, played in this process
// and as the built program (start-up included).
// Usage: bench_plain_game [script name in the golden folder] [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/plain/PlainPlatform.h"
#include "top/RunGame.h"

// Plays one scripted key file repeatedly in two ways, first by calling the game in this process
// and then by spawning the built binary, and prints the median, fastest and slowest run of each.
// Both ways send the game's output to a memory file, whose size and newlines are taken only after
// the clocks have been read, so the counting does not weigh on the times. main checks that the
// script is readable before any run starts.
extern char** environ;

namespace {

// User plus system time. With RUSAGE_CHILDREN the kernel counts only children that have been
// waited for, so asProgram has to call waitpid before its second reading.
double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Run {
  double wall;
  double cpu;
  long bytes;
  long lines;
};

long countLines(int fd, long bytes) {
  std::string text(static_cast<std::size_t>(bytes), '\0');
  // pread starts at offset 0 whatever the file position, which the caller's lseek has left at the
  // end. A short read gives -1 instead of a partial count.
  if (pread(fd, text.data(), text.size(), 0) != bytes) return -1;
  return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

Run inProcess(const std::string& keys) {
  const int in = ::open(keys.c_str(), O_RDONLY);
  const int out = memfd_create("plain", 0);
  const double cpu0 = cpuSeconds(RUSAGE_SELF);
  const auto t0 = std::chrono::steady_clock::now();
  {
    // The inner scope destroys the platform before the clock is read, so its clean-up is timed
    // too.
    kavrek::plain::ScriptedPlatform platform(in, out, {});
    kavrek::playKavrek(platform, platform);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
  const long bytes = lseek(out, 0, SEEK_END);
  Run r{wall, cpu, bytes, countLines(out, bytes)};
  ::close(in);
  ::close(out);
  return r;
}

Run asProgram(const std::string& keys) {
  const int out = memfd_create("plain", 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, keys.c_str(), O_RDONLY, 0);
  // Parent and child share the memory file, so the parent can measure the output after the child
  // has gone.
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  char bin[] = KAVREK_BINARY;
  char plain[] = "--plain";
  char mute[] = "--mute";
  char* argv[] = {bin, plain, mute, nullptr};
  const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, bin, &fa, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
  posix_spawn_file_actions_destroy(&fa);
  const long bytes = lseek(out, 0, SEEK_END);
  Run r{wall, cpu, bytes, countLines(out, bytes)};
  ::close(out);
  // A program ended by a signal or with a non-zero exit status shows as -1 bytes, while its times
  // stay in the ranking.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.bytes = -1;
  return r;
}

void report(const char* what, std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
  // With 20 runs this is index 10, the eleventh fastest. Processor time, bytes and lines are those
  // of this same run, not medians of their own.
  const Run& median = runs[runs.size() / 2];
  std::printf(
      "%-12s median %7.2f ms wall, %7.2f ms cpu (fastest %.2f ms, slowest %.2f ms); %ld bytes, %ld lines\n",
      what, median.wall * 1e3, median.cpu * 1e3, runs.front().wall * 1e3, runs.back().wall * 1e3,
      median.bytes, median.lines);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc > 1 ? argv[1] : "win";
  // atoi gives 0 for text that is no number, and max turns that into one run, so report has at
  // least one entry to index.
  const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const std::string keys = std::string(KAVREK_GOLDEN) + "/" + name + ".keys";
  if (access(keys.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "no script %s\n", keys.c_str());
    return 1;
  }
  std::printf("scripted game '%s', %d runs each\n", name.c_str(), count);
  std::vector<Run> a, b;
  for (int i = 0; i < count; ++i) a.push_back(inProcess(keys));
  for (int i = 0; i < count; ++i) b.push_back(asProgram(keys));
  report("in process", a);
  report("program", b);
  return 0;
}
