// SPDX-License-Identifier: GPL-2.0-or-later
// Output to a terminal that another program left non-blocking: a full
// terminal is waited for, never a frame cut short.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "platform/tty/Write.h"

namespace kavrek::tty {
namespace {

TEST(TerminalWrite, NonBlockingOutputThatFillsUpLosesNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  // Fill the pipe before anything reads it, so the first write meets a full one.
  std::string filler(1 << 20, 'f');
  const ssize_t preFilled = ::write(fds[1], filler.data(), filler.size());
  ASSERT_GT(preFilled, 0);

  std::string frame;
  for (int i = 0; frame.size() < (1u << 18); ++i) frame += "\x1b[" + std::to_string(i % 25 + 1) + ";1Hrow ";
  std::string received;
  std::thread reader([&] {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      received.append(buf, static_cast<std::size_t>(n));
    }
  });
  EXPECT_TRUE(writeAll(fds[1], frame.data(), frame.size()));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  ASSERT_EQ(received.size(), static_cast<std::size_t>(preFilled) + frame.size());
  EXPECT_EQ(received.substr(static_cast<std::size_t>(preFilled)), frame);
}

TEST(TerminalWrite, GoneTerminalIsReportedNotWaitedFor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  ::close(fds[0]);
  // The write must fail with EPIPE rather than end the test.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  EXPECT_FALSE(writeAll(fds[1], "x", 1));
  sigaction(SIGPIPE, &before, nullptr);
  ::close(fds[1]);
}

}  // namespace
}  // namespace kavrek::tty
