// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder between the sound and the file: what it keeps of the
// silence, and that the feeding side never waits for the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound/WavRecorder.h"

namespace kavrek {
namespace {

std::vector<std::int16_t> samplesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> s;
  for (std::size_t i = 44; i + 1 < b.size(); i += 2)
    s.push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)));
  return s;
}

TEST(Recorder, KeepsTheSilenceBetweenSoundsOnly) {
  const std::string path = ::testing::TempDir() + "kavrek_recorder.wav";
  WavRecorder rec;
  std::string error;
  ASSERT_TRUE(rec.open(path, 48000, error)) << error;
  const std::vector<std::int16_t> a(300, 1000), b(700, -2000);
  rec.idle(5000);  // before the first sound: not recorded
  rec.sound(a.data(), a.size());
  rec.idle(1000);
  rec.idle(234);
  rec.sound(b.data(), b.size());
  rec.idle(480000);  // after the last sound: not recorded
  rec.close();
  EXPECT_EQ(rec.error(), "");
  const auto s = samplesOf(path);
  ASSERT_EQ(s.size(), 300u + 1234u + 700u);
  EXPECT_EQ(s[0], 1000);
  EXPECT_EQ(s[299], 1000);
  EXPECT_EQ(s[300], 0);
  EXPECT_EQ(s[300 + 1233], 0);
  EXPECT_EQ(s[300 + 1234], -2000);
  EXPECT_EQ(s.back(), -2000);
  EXPECT_EQ(rec.samples(), s.size());
  std::remove(path.c_str());
}

// A pipe whose reader has stopped reading: feeding goes on without waiting
// (the sound thread must never stall), the recording ends where it was
// whole, closing gives the reader up, and the recording says it is
// incomplete.
TEST(Recorder, AStalledReaderNeverHoldsUpTheSound) {
  const std::string path = ::testing::TempDir() + "kavrek_stalled.fifo";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int readFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readFd, 0);
  WavRecorder rec;
  std::string error;
  ASSERT_TRUE(rec.open(path, 48000, error)) << error;
  const std::vector<std::int16_t> buf(256, 500);
  // A minute of sound, fed as fast as it goes.
  // (A feeder that waited for the pipe would never get past this loop.)
  for (int i = 0; i < 48000 * 60 / 256; ++i) rec.sound(buf.data(), buf.size());
  rec.close(50);
  ::close(readFd);
  unlink(path.c_str());
  const std::string e = rec.error();
  EXPECT_EQ(e.rfind(path + " did not take the sound as fast as it came", 0), 0u) << e;
}

}  // namespace
}  // namespace kavrek
