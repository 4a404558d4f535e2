// SPDX-License-Identifier: GPL-2.0-or-later
// A target whose reader is slow, stopped or gone costs the game at most the
// budget of waiting in all, and then ends with a reason; what it took before
// is whole. A reader that keeps up, and a plain file, cost nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/outlet/Outlet.h"
#include "support/SlowReader.h"
#include "support/TestTmp.h"

namespace kavrek::outlet {
namespace {

constexpr Nanos kMs = kSecond / 1000;

// What the game writes: 300 pieces of 1 KB, each of its own bytes.
std::string piece(int i) {
  return std::string(1000, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\n";
}

TEST(Outlet, ASlowReaderCostsTheBudgetAtMostThenTheTargetEnds) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    std::size_t take;  // bytes the reader takes each `every`
    Nanos every;
    bool hangUp;
    const char* error;  // empty: every piece arrives
  };
  const char* tooSlow = "its reader was too slow (the game waited for it as long as it may)";
  const Case cases[] = {
      {"4 KB every 0.9 s", 4096, 900 * kMs, false, tooSlow},
      {"256 bytes every 0.9 s", 256, 900 * kMs, false, tooSlow},
      {"stopped reading", 0, 0, false, "its reader stopped reading"},
      {"gone", 4096, kMs, true, "its reader went away"},
      {"keeps up: 64 KB every 10 ms", 65536, 10 * kMs, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SlowReader reader(c.take, c.every);
    const int fd = reader.release();
    Outlet out(fd, kBudget, reader.waiting());
    if (c.hangUp) reader.hangUp();
    std::string sent;
    std::string reached;
    for (int i = 0; i < 300; ++i) {
      const std::string p = piece(i);
      sent += p;
      reached += p.substr(0, out.write(p.data(), p.size()));
    }
    ::close(fd);
    EXPECT_EQ(out.error(), c.error);
    // The waiting is the reader's virtual time: never past the budget.
    EXPECT_LE(out.waited(), kBudget);
    EXPECT_EQ(out.waited(), reader.now());
    if (c.hangUp) continue;
    const std::string& taken = reader.drain();
    EXPECT_EQ(taken, reached);
    if (*c.error == '\0') {
      EXPECT_EQ(taken, sent);
    } else {
      EXPECT_LT(taken.size(), sent.size());
      // Once the budget is gone, further writes do not wait at all.
      const int waits = reader.waits();
      EXPECT_EQ(out.write("more", 4), 0u);
      EXPECT_EQ(reader.waits(), waits);
    }
  }
}

TEST(Outlet, AFileNeverWaitsAndAFreshTargetHasTheWholeBudget) {
  const int file = memfd_create("outlet", 0);
  ASSERT_GE(file, 0);
  testing::SlowReader stopped(0, 0);
  const int pipe = stopped.release();
  Outlet out(pipe, kBudget, stopped.waiting());
  const std::string big(1 << 20, 'x');
  out.write(big.data(), big.size());
  EXPECT_TRUE(out.ended());
  EXPECT_EQ(out.waited(), kBudget);
  out.reset(file);
  EXPECT_FALSE(out.ended());
  EXPECT_EQ(out.write(big.data(), big.size()), big.size());
  EXPECT_EQ(out.waited(), 0);
  EXPECT_EQ(lseek(file, 0, SEEK_END), static_cast<off_t>(big.size()));
  ::close(pipe);
  ::close(file);
}

// The files the program opens to write as it goes: made or emptied, never
// through a symbolic link, never waiting for a FIFO's reader; each refusal
// names the file's kind.
TEST(OutputFile, OpensARegularFileAndRefusesALinkAndAFifoNobodyReads) {
  std::string dirName = testing::testTempTemplate("output-file");
  ASSERT_NE(::mkdtemp(dirName.data()), nullptr);
  const std::string dir = dirName + "/";
  {
    const int fd = ::open((dir + "old").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "old text", 8), 8);
    ::close(fd);
  }
  ASSERT_EQ(::symlink((dir + "old").c_str(), (dir + "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
  struct Case {
    const char* file;
    OutputFile kind;
    const char* error;  // the reason's start; empty: opened
  };
  const Case cases[] = {
      {"new", OutputFile::kTranscript, ""},
      {"old", OutputFile::kKeyRecording, ""},
      {"link", OutputFile::kTranscript, "will not write the transcript through the symbolic link "},
      {"link", OutputFile::kKeyRecording, "will not write the key recording through the symbolic link "},
      {"fifo", OutputFile::kTranscript, "nobody reads the FIFO "},
      {"none/x", OutputFile::kTranscript, "cannot write the transcript "},
      {"none/x", OutputFile::kKeyRecording, "cannot write the key recording "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    const int fd = openOutputFile(dir + c.file, c.kind, error);
    if (*c.error == '\0') {
      ASSERT_GE(fd, 0) << error;
      struct stat st {};
      ASSERT_EQ(::fstat(fd, &st), 0);
      EXPECT_EQ(st.st_size, 0);  // made, or emptied
      EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(error.rfind(c.error + dir, 0), 0u) << error;
    }
  }
  for (const char* f : {"new", "old", "link", "fifo"}) ::unlink((dir + f).c_str());
  ::rmdir(dirName.c_str());
}

}  // namespace
}  // namespace kavrek::outlet
