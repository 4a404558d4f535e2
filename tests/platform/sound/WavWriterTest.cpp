// SPDX-License-Identifier: GPL-2.0-or-later
// The WAV file as it is written: a header that stays true while recording
// (so a game killed mid-tune leaves a file that plays), long silences that
// cost nothing to write, pipes, and write failures that are reported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/WavWriter.h"
#include "support/SlowReader.h"

namespace kavrek {
namespace {

std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

class WavWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::TempDir() + "kavrek-wav-XXXXXX";
    const int fd = mkstemp(name.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    path_ = name;
  }
  void TearDown() override { unlink(path_.c_str()); }
  std::string path_;
};

TEST_F(WavWriterTest, HeaderCountsWhatIsOnDiskWhileStillRecording) {
  WavWriter w;
  std::string error;
  ASSERT_TRUE(w.open(path_, 48000, error)) << error;
  std::vector<std::int16_t> tone(48000 * 3 / 2);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 10) % 2 ? 8000 : -8000;
  w.write(tone.data(), tone.size());

  // Not closed, as when the game is killed: most of it is on disk, and the
  // header says exactly how much.
  const auto open = readBytes(path_);
  ASSERT_GE(open.size(), 44u + 48000);
  EXPECT_EQ(le32(open, 40), open.size() - 44);
  EXPECT_EQ(le32(open, 4), open.size() - 8);

  // Made whole (as when the speaker falls silent): all of it.
  const std::int16_t more[3] = {1, 2, 3};
  w.write(more, 3);
  w.settle();
  const auto settled = readBytes(path_);
  EXPECT_EQ(settled.size(), 44 + 2 * (tone.size() + 3));
  EXPECT_EQ(le32(settled, 40), settled.size() - 44);

  w.close();
  EXPECT_EQ(w.error(), "");
  const auto closed = readBytes(path_);
  EXPECT_EQ(closed.size(), 44 + 2 * (tone.size() + 3));
  EXPECT_EQ(le32(closed, 40), 2 * (tone.size() + 3));
}

TEST_F(WavWriterTest, LongSilenceIsZerosWithoutWritingThem) {
  WavWriter w;
  std::string error;
  ASSERT_TRUE(w.open(path_, 48000, error)) << error;
  const std::int16_t click[3] = {100, -100, 100};
  w.write(click, 3);
  const std::uint64_t hour = 48000ull * 3600;
  w.writeSilence(hour);
  w.write(click, 3);
  w.close();
  EXPECT_EQ(w.error(), "");
  EXPECT_EQ(w.samples(), hour + 6);

  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), 44 + 2 * (hour + 6));
  // An hour of silence takes (nearly) no room on disk.
  EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 1u << 20);
  std::ifstream in(path_, std::ios::binary);
  const auto at = [&](std::uint64_t sample) {
    in.seekg(static_cast<std::streamoff>(44 + 2 * sample));
    unsigned char b[2] = {};
    in.read(reinterpret_cast<char*>(b), 2);
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
  };
  EXPECT_EQ(at(2), 100);
  EXPECT_EQ(at(3), 0);
  EXPECT_EQ(at(hour / 2), 0);
  EXPECT_EQ(at(hour + 2), 0);
  EXPECT_EQ(at(hour + 3), 100);
  EXPECT_EQ(at(hour + 4), -100);
}

TEST_F(WavWriterTest, APipeGetsOneHeaderOfUnknownLength) {
  unlink(path_.c_str());
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  // The reader is there first, as a program started to take the sound.
  const int readFd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readFd, 0);
  WavWriter w;
  std::string error;
  ASSERT_TRUE(w.open(path_, 8000, error)) << error;
  std::vector<unsigned char> got;
  std::thread reader([&] {
    fcntl(readFd, F_SETFL, 0);
    unsigned char buf[4096];
    for (;;) {
      const ssize_t r = ::read(readFd, buf, sizeof buf);
      if (r <= 0) break;
      got.insert(got.end(), buf, buf + r);
    }
  });
  // More than a pipe holds: the writer waits for the reader.
  const std::vector<std::int16_t> samples(20000, 7);
  w.write(samples.data(), samples.size());
  w.writeSilence(100000);
  w.close();
  reader.join();
  ::close(readFd);
  EXPECT_EQ(w.error(), "");
  ASSERT_EQ(got.size(), 44 + 2 * (20000 + 100000));
  EXPECT_EQ(le32(got, 4), 0xFFFFFFFFu);
  EXPECT_EQ(got[44], 7);
  EXPECT_EQ(got.back(), 0);
}

TEST_F(WavWriterTest, AFifoWithoutAReaderIsToldAtOnce) {
  unlink(path_.c_str());
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  WavWriter w;
  std::string error;
  EXPECT_FALSE(w.open(path_, 8000, error));
  EXPECT_EQ(error, "cannot record to " + path_ + ": no program is reading from it (start the reader first)");
  EXPECT_FALSE(w.isOpen());
}

// A FIFO read slowly: the recording waits one budget in all, then stops with
// why, the sound up to there intact.
TEST_F(WavWriterTest, ASlowReaderCostsOneBudgetThenTheRecordingStops) {
  unlink(path_.c_str());
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  testing::SlowReader reader(path_, 4096, kSecond * 9 / 10);
  WavWriter w(reader.waiting());
  std::string error;
  ASSERT_TRUE(w.open(path_, 8000, error)) << error;
  std::vector<std::int16_t> samples(8000 * 20);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37);
  for (std::size_t at = 0; at < samples.size(); at += 800) w.write(samples.data() + at, 800);
  w.close();
  EXPECT_EQ(w.error(),
            "cannot write " + path_ + ": its reader was too slow (the game waited for it as long as it may)");
  EXPECT_LE(reader.now(), outlet::kBudget);
  const std::string& got = reader.drain();
  ASSERT_GT(got.size(), 44u);
  EXPECT_LT(got.size(), 44 + 2 * samples.size());
  EXPECT_EQ(got.substr(0, 4), "RIFF");
  const std::size_t whole = (got.size() - 44) / 2;
  EXPECT_EQ(std::memcmp(got.data() + 44, samples.data(), 2 * whole), 0);
}

// A link is refused, whether it points at a file (which stays as it was), at
// nothing, or at itself.
TEST_F(WavWriterTest, ASymbolicLinkIsRefusedAndItsTargetKept) {
  {
    std::ofstream keep(path_, std::ios::binary);
    keep << "not a recording";
  }
  const std::string link = path_ + ".link";
  const std::string dangling = path_ + ".dangling";
  const std::string loop = path_ + ".loop";
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink((path_ + ".nothing").c_str(), dangling.c_str()), 0);
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  for (const std::string& name : {link, dangling, loop}) {
    SCOPED_TRACE(name);
    WavWriter w;
    std::string error;
    EXPECT_FALSE(w.open(name, 8000, error));
    EXPECT_EQ(error, "will not record through the symbolic link " + name);
    EXPECT_FALSE(w.isOpen());
    unlink(name.c_str());
  }
  const auto kept = readBytes(path_);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "not a recording");
  EXPECT_NE(access((path_ + ".nothing").c_str(), F_OK), 0);
}

TEST_F(WavWriterTest, AReaderThatStopsReadingIsGivenUp) {
  unlink(path_.c_str());
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  const int readFd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readFd, 0);
  WavWriter w;
  std::string error;
  ASSERT_TRUE(w.open(path_, 8000, error)) << error;
  std::thread giveUp([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    w.cancel();
  });
  // Far more than the pipe holds, and nobody reads: this returns only
  // because cancel() gives the reader up.
  const std::vector<std::int16_t> samples(1 << 20, 7);
  w.write(samples.data(), samples.size());
  giveUp.join();
  w.close();
  ::close(readFd);
  EXPECT_EQ(w.error(), "cannot write " + path_ + ": the program reading it stopped taking the sound");
}

// The disk fills up (here: the largest file this process may write): the
// file keeps every sample that reached it, and its header says so.
TEST_F(WavWriterTest, AFullDiskLeavesAFileThatPlaysUpToThere) {
  constexpr rlim_t kLimit = 50'001;  // within the tone, and an odd byte count: half a sample fits
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    WavWriter w;
    std::string error;
    if (!w.open(path_, 48000, error)) _exit(4);
    std::vector<std::int16_t> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<std::int16_t>(i % 100 < 50 ? 9000 : -9000);
    w.write(tone.data(), tone.size());
    w.writeSilence(200000);  // long enough to be made by extending the file
    w.close();
    const std::string want = "cannot write " + path_ + ": " + std::strerror(EFBIG);
    _exit(w.error() == want ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "3: no limit, 4: not opened, 5: the failure was not reported";
  const auto b = readBytes(path_);
  ASSERT_EQ(b.size(), kLimit - 1) << "every whole sample that fitted, no half sample";
  EXPECT_EQ(le32(b, 40), b.size() - 44);
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(b[44], 9000 & 0xFF);
}

TEST(WavWriter, AFullDiskIsReportedNotPassedOver) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  WavWriter w;
  std::string error;
  ASSERT_TRUE(w.open("/dev/full", 48000, error)) << error;
  const std::vector<std::int16_t> samples(1000, 5);
  w.write(samples.data(), samples.size());
  w.close();
  EXPECT_EQ(w.error().rfind("cannot write /dev/full: ", 0), 0u) << w.error();
}

}  // namespace
}  // namespace kavrek
