// SPDX-License-Identifier: GPL-2.0-or-later
// A 16-bit mono PCM WAV file, written as it goes. The samples reach the file
// in blocks of 64 KB (0.7 s at 48 kHz), each followed by the sizes in the
// header brought up to date; settle() does the same at once, and close() at
// the end. A program killed while recording thus leaves a file that plays up
// to there, its header true to what it holds.
// Long silences cost no writing: the file is extended with zeros. A file that
// cannot seek (a pipe) gets a header saying its length is unknown.
//
// A write that fails (the disk full, the file too large) stops the writing;
// closing still brings the header up to the samples that reached the file
// (rewriting its 44 bytes in place needs no new room), so the file plays up
// to where it stopped.
//
// A FIFO is opened without waiting: with no program reading from it, open()
// fails at once with a message saying so. A symbolic link is refused, never
// followed. A pipe whose reader is slow or stops reading makes the writing
// wait, by outlet::kBudget over the whole recording at most, or until
// cancel() (from any thread) gives it up; then the writing stops there.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/outlet/Outlet.h"

namespace kavrek {

class WavWriter {
 public:
  explicit WavWriter(outlet::Waiting waiting = outlet::realWaiting());
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file; on failure returns false with a one-line reason.
  bool open(const std::string& path, int rate, std::string& error);
  bool isOpen() const { return fd_ >= 0; }
  void write(const std::int16_t* samples, std::size_t n);
  void writeSilence(std::uint64_t n);
  // Hands every sample so far to the file and updates the header.
  void settle();
  // Fixes up the header and closes the file.
  void close();
  // Ends a wait for a pipe's reader (any thread); writing fails from then on.
  void cancel();
  // Samples accepted so far (after close(): the samples in the file).
  std::uint64_t samples() const { return samples_; }
  const std::string& path() const { return path_; }
  // Why the file could not be written in full; empty while all went well.
  // Writing stops at the first failure.
  const std::string& error() const { return error_; }

 private:
  bool header();
  bool flush();
  bool putAll(const unsigned char* p, std::size_t n);
  void checkpoint();
  void fail(const std::string& why);
  void failErrno();
  int fd_ = -1;
  outlet::Outlet outlet_;
  int cancelFd_ = -1;  // an eventfd: readable once cancel() was called
  std::string path_;
  std::string error_;
  int rate_ = 0;
  std::vector<unsigned char> buf_;  // samples not yet handed to the file
  std::uint64_t samples_ = 0;       // accepted (buffered or in the file)
  std::uint64_t dataBytes_ = 0;     // sample bytes that reached the file
  bool seekable_ = true;
};

}  // namespace kavrek
