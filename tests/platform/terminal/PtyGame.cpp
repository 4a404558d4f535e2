/*
 * Runs a child process in a 25 by 80 pseudo-terminal and plays the terminal's side for it. Both
 * constructors go through start(), which forks. From then on output is taken in only while a wait
 * runs: waitUntil() calls readSome(), which adds the same bytes to the raw log and to the
 * emulator, so both views stay in step. Stderr goes to a temporary file instead, which lasts as
 * long as the object.
 */
#include "PtyGame.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "TmuxSession.h"

namespace kavrek::testing {

PtyGame::PtyGame(const std::vector<std::string>& args, const char* term) {
  const std::string program = gameBinary();
  start(
      [&] {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
      },
      term);
}

PtyGame::PtyGame(const std::function<int()>& body, const char* term) {
  // _exit() keeps the forked copy from running the test process's exit handlers or flushing its
  // buffered output a second time.
  start([&] { _exit(body()); }, term);
}

void PtyGame::start(const std::function<void()>& inChild, const char* term) {
  char errName[] = "/tmp/kavrek-pty-XXXXXX";
  const int errFd = mkstemp(errName);
  if (errFd < 0) throw std::runtime_error("mkstemp");
  errPath_ = errName;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    dup2(errFd, STDERR_FILENO);
    setenv("TERM", term, 1);
    unsetenv("COLORTERM");
    inChild();
    // Reached when execv() fails, as inChild() otherwise does not return.
    _exit(127);
  }
  ::close(errFd);
}

PtyGame::~PtyGame() {
  // Once exitStatus() has reaped the child, its pid may belong to another process, so it must not
  // be killed.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  unlink(errPath_.c_str());
}

bool PtyGame::readSome(int timeoutMs) {
  if (master_ < 0) return false;
  pollfd fd{master_, POLLIN, 0};
  if (::poll(&fd, 1, timeoutMs) <= 0) return false;
  char buf[8192];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  raw_.append(buf, static_cast<std::size_t>(n));
  emulator_.feed(std::string(buf, static_cast<std::size_t>(n)));
  return true;
}

bool PtyGame::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // Short slices let a condition that does not depend on output be tested again soon.
    readSome(10);
  }
  return true;
}

bool PtyGame::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return emulator_.shows(utf8); }, timeout);
}

bool PtyGame::waitForBytes(std::string_view bytes, std::size_t from, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return raw_.find(bytes, from) != std::string::npos; }, timeout);
}

void PtyGame::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyGame::hangUp() {
  ::close(master_);
  master_ = -1;
}

std::optional<int> PtyGame::exitStatus(std::chrono::milliseconds timeout) {
  int status = 0;
  const bool done = waitUntil(
      [&] {
        // Output is read between these checks, so a child blocked on a full pty can still finish.
        if (waitpid(pid_, &status, WNOHANG) != pid_) {
          // After hangUp() readSome() returns at once, and the loop would spin without this pause.
          if (master_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return false;
        }
        return true;
      },
      timeout);
  if (!done) return std::nullopt;
  // What the program wrote before it ended may still be in the pty.
  while (readSome(20)) {
  }
  exited_ = true;
  // A child ended by SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string PtyGame::stderrText() const {
  return readFile(errPath_);
}

}  // namespace kavrek::testing
