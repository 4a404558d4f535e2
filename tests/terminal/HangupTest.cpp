// The terminal window is closed while the game runs: the game ends quietly
// with status 0 and says nothing about write errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "TmuxSession.h"

namespace kavrek::testing {
namespace {

// Runs the game on a pseudo-terminal whose master end the test holds, so that closing it acts as
// the window going away. The game's stderr goes to a temporary file, read once after the wait for
// the menu and again after the exit, so only what is written in between fails the last check. The
// game then has a limited time to end by itself before it is killed and the test fails.
TEST(Hangup, ClosingTheTerminalEndsQuietly) {
  char errName[] = "/tmp/kavrek-hangup-XXXXXX";
  const int errFd = mkstemp(errName);
  ASSERT_GE(errFd, 0);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Only stderr leaves the terminal. If the exec fails, 127 reaches the status check below.
    dup2(errFd, STDERR_FILENO);
    setenv("TERM", "xterm-256color", 1);
    const std::string bin = gameBinary();
    execl(bin.c_str(), bin.c_str(), "--mute", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(errFd);

  // Read what the game draws until the menu is there.
  std::string seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seen.find("Beenden") == std::string::npos && std::chrono::steady_clock::now() < end) {
    // The short 100ms wait lets the loop look at its deadline even when the game draws nothing.
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 100) > 0) {
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
    }
  }
  EXPECT_NE(seen.find("Beenden"), std::string::npos);
  const std::string notices = readFile(errName);
  ::close(master);  // the window goes away

  int status = 0;
  pid_t done = 0;
  // waitpid gives 0 while the game still runs; 500 rounds of 10ms allow it about five seconds.
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the game did not end when its terminal closed";
  }
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(readFile(errName), notices) << "nothing said after the start";
  unlink(errName);
}

}  // namespace
}  // namespace kavrek::testing
