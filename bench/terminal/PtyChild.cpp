/*
 * Forks a child onto its own pseudo-terminal and drives it from the parent through the master
 * descriptor. Both ways of starting share one fork helper, and both timed readers share one
 * poll-and-read step that appends to a string the caller owns. Deadlines are in monotonic
 * nanoseconds. Ending the child reaps it and closes the descriptor, so reading, writing and
 * measuring must come before that.
 */
#include "PtyChild.h"

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace kavrek::bench {

Clock nowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Clock>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

namespace {

PtyChild start(const std::function<void()>& inChild, const char* term, const char* colorterm) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  PtyChild c;
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid < 0) std::abort();
  if (c.pid == 0) {
    setenv("TERM", term, 1);
    if (colorterm != nullptr) {
      setenv("COLORTERM", colorterm, 1);
    } else {
      // Otherwise the child would inherit the benchmark's own COLORTERM.
      unsetenv("COLORTERM");
    }
    inChild();
    // Reached only if inChild returns, as when execv fails; the child must never run on into the
    // parent's code.
    _exit(127);
  }
  return c;
}

}  // namespace

PtyChild PtyChild::exec(const std::string& program, const std::vector<std::string>& args, const char* term,
                        const char* colorterm) {
  return start(
      [&] {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
      },
      term, colorterm);
}

PtyChild PtyChild::run(const std::function<int()>& body, const char* term, const char* colorterm) {
  // _exit skips the flushing of stdio buffers, so body must flush what it prints that way.
  return start([&] { _exit(body()); }, term, colorterm);
}

namespace {

// Waits up to `left` for output and appends what came: the bytes read, 0 when
// nothing came in time, -1 when the terminal's other side has closed.
long readOnce(int master, std::string& into, Clock left) {
  pollfd fd{master, POLLIN, 0};
  const timespec ts{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
  // An interrupted poll also counts as nothing yet; callers loop on their own deadline.
  if (ppoll(&fd, 1, &ts, nullptr) <= 0) return 0;
  char buf[8192];
  const ssize_t n = ::read(master, buf, sizeof buf);
  // On Linux, reading the master fails with EIO once the child's side is closed, so an error means
  // the end just as 0 does.
  if (n <= 0) return -1;
  into.append(buf, static_cast<std::size_t>(n));
  return n;
}

}  // namespace

std::size_t PtyChild::readFor(std::string& into, Clock timeout) {
  const Clock end = nowNanos() + timeout;
  std::size_t total = 0;
  for (Clock left = timeout; left > 0; left = end - nowNanos()) {
    const long n = readOnce(master, into, left);
    if (n < 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

bool PtyChild::readUntil(std::string& into, std::string_view text, Clock timeout, std::size_t from) {
  const Clock end = nowNanos() + timeout;
  // Searching again from `from` finds text split across two reads, and text already there succeeds
  // without reading.
  while (into.find(text, from) == std::string::npos) {
    const Clock left = end - nowNanos();
    if (left <= 0 || readOnce(master, into, left) < 0) return false;
  }
  return true;
}

void PtyChild::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int PtyChild::finish(Clock timeout) {
  const Clock end = nowNanos() + timeout;
  int status = 0;
  std::string sink;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (nowNanos() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    // A child blocked writing to a full terminal could never exit.
    readFor(sink, 10'000'000);  // keep its output flowing
  }
  ::close(master);
  // A child killed at the deadline gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Clock PtyChild::cpuNanos() const {
  Clock total = 0;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    // The first field of schedstat is the thread's time on a processor in nanoseconds.
    std::ifstream in(dir + "/" + e->d_name + "/schedstat");
    Clock onCpu = 0;
    if (in >> onCpu) total += onCpu;
  }
  closedir(d);
  return total;
}

}  // namespace kavrek::bench
