// SPDX-License-Identifier: GPL-2.0-or-later
#include "PtyGame.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "TestTmp.h"
#include "TmuxSession.h"

namespace kavrek::testing {

// Runs a program in a child process on an 80 x 25 pseudo-terminal and collects what it writes. The
// constructors all end in start(), which forks and lets the child run either an execv or a
// function. From then on output moves only when the caller waits: the waits go through waitUntil()
// to readSome(), which appends to raw_ and, if emulation is on, feeds emulator_. The child is
// reaped once, by exitStatus(), finish() or the destructor, and exited_ records that pid_ must no
// longer be signalled or waited for.
PtyGame::PtyGame(const std::vector<std::string>& args, const char* term)
    : PtyGame(gameBinary(), args, PtyOptions{term}) {}

PtyGame::PtyGame(const std::vector<std::string>& args, const PtyOptions& options)
    : PtyGame(gameBinary(), args, options) {}

PtyGame::PtyGame(const std::string& program, const std::vector<std::string>& args,
                 const PtyOptions& options) {
  startProgram(program, args, options);
}

PtyGame::PtyGame(const std::function<int()>& body, const char* term) : PtyGame(body, PtyOptions{term}) {}

PtyGame::PtyGame(const std::function<int()>& body, const PtyOptions& options) {
  // _exit ends the child without running the atexit handlers and static destructors it inherited
  // from the test program.
  start([&] { _exit(body()); }, options);
}

void PtyGame::startProgram(const std::string& program, const std::vector<std::string>& args,
                           const PtyOptions& options) {
  start(
      [&] {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv returns only on failure; control then falls through to the _exit(127) in start().
        execv(program.c_str(), argv.data());
      },
      options);
}

void PtyGame::start(const std::function<void()>& inChild, const PtyOptions& options) {
  emulate_ = options.emulate;
  std::string errName = testTempTemplate("kavrek-pty");
  const int errFd = mkstemp(errName.data());
  if (errFd < 0) throw std::runtime_error("mkstemp " + errName);
  errPath_ = errName;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    // forkpty has put all three standard streams on the terminal. Moving stderr to the file keeps
    // error messages out of raw_ and off the emulated screen.
    dup2(errFd, STDERR_FILENO);
    setenv("TERM", options.term, 1);
    if (options.colorterm != nullptr) {
      setenv("COLORTERM", options.colorterm, 1);
    } else {
      unsetenv("COLORTERM");
    }
    inChild();
    _exit(127);
  }
  ::close(errFd);
}

PtyGame::~PtyGame() {
  // Once reaped, the pid may belong to another process, so it is killed only while exited_ is
  // false.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  unlink(errPath_.c_str());
}

std::size_t PtyGame::readSome(std::chrono::nanoseconds timeout) {
  if (master_ < 0 || closed_) {
    // Nothing can come: wait a little rather than spin in the caller's loop.
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(timeout, std::chrono::milliseconds(10)));
    return 0;
  }
  pollfd fd{master_, POLLIN, 0};
  // A negative timeout would make ppoll fail, so it counts as 0. The split below turns 1.5 s into
  // 1 s and 500,000,000 ns.
  const auto ns = std::max<std::chrono::nanoseconds::rep>(timeout.count(), 0);
  const timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  if (::ppoll(&fd, 1, &ts, nullptr) <= 0) return 0;
  char buf[16384];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) {
    // The program's side has closed (everything it wrote has been read).
    if (n == 0 || errno != EINTR) closed_ = true;
    return 0;
  }
  const std::string_view got(buf, static_cast<std::size_t>(n));
  raw_.append(got);
  if (emulate_) emulator_.feed(std::string(got));
  return got.size();
}

std::size_t PtyGame::readFor(std::chrono::nanoseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  std::size_t total = 0;
  for (auto left = duration; left.count() > 0; left = end - std::chrono::steady_clock::now()) {
    const std::size_t n = readSome(left);
    // Nothing although time was left: the other side has closed.
    if (n == 0 && std::chrono::steady_clock::now() < end) break;
    total += n;
  }
  return total;
}

bool PtyGame::waitUntil(const std::function<bool()>& done, std::chrono::nanoseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left.count() <= 0) return false;
    // Waits in slices of 10 ms at most, because the condition may change without any output, as
    // the waitpid in exitStatus() does.
    readSome(std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(10)));
  }
  return true;
}

bool PtyGame::waitForText(std::string_view utf8, std::chrono::nanoseconds timeout) {
  return waitUntil([&] { return emulator_.shows(utf8); }, timeout);
}

bool PtyGame::waitForBytes(std::string_view bytes, std::size_t from, std::chrono::nanoseconds timeout) {
  // Searches the accumulated output rather than the latest read, so a sequence split across two
  // reads is still found.
  return waitUntil([&] { return raw_.find(bytes, from) != std::string::npos; }, timeout);
}

void PtyGame::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    // A write may take only part of the bytes; the rest goes in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyGame::hangUp() {
  ::close(master_);
  master_ = -1;
}

std::optional<int> PtyGame::exitStatus(std::chrono::nanoseconds timeout) {
  if (exited_) return status_;
  int status = 0;
  // Output is read during the wait too, so a program that writes a lot can't block on a full
  // terminal and never end.
  const bool done = waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
  if (!done) return std::nullopt;
  // What the program wrote before it ended may still be in the pty.
  while (readSome(std::chrono::milliseconds(20)) > 0) {
  }
  exited_ = true;
  // A program ended by SIGKILL (9) gives 128 + 9 = 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

int PtyGame::finish(std::chrono::nanoseconds timeout) {
  if (const auto status = exitStatus(timeout)) return *status;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  exited_ = true;
  status_ = 128 + SIGKILL;
  return status_;
}

std::string PtyGame::stderrText() const {
  return readFile(errPath_);
}

}  // namespace kavrek::testing
