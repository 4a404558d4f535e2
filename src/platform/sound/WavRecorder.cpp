// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sound/WavRecorder.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/messages/Messages.h"

namespace kavrek {

// Carries samples from a feeding thread to a writer thread, through a ring of chunks, and on into
// a WavWriter. sound() and idle() fill the chunk that current() hands out, publish() passes it on
// by advancing head_, and writeLoop() writes chunks in order and advances tail_. Silence travels
// as a count ahead of a chunk's samples. Feeding takes effect only between open() and close(), and
// close() must not overlap it, since it publishes the part-filled chunk itself.
WavRecorder::WavRecorder() : ring_(std::make_unique<Chunk[]>(kChunks)) {}

WavRecorder::~WavRecorder() {
  close();
}

bool WavRecorder::open(const std::string& path, int rate, std::string& error) {
  close();
  if (!wav_.open(path, rate, error)) return false;
  rate_ = rate;
  head_.store(0);
  tail_.store(0);
  closing_.store(false);
  overflow_.store(false);
  // WavWriter::open() returns true even when writing the header failed, so its error text is
  // checked here as well.
  failed_.store(!wav_.error().empty());
  fedSamples_ = 0;
  lostAt_ = 0;
  begun_ = false;
  unsettled_ = false;
  open_ = true;
  zeros_ = 0;
  filling_ = nullptr;
  done_ = false;
  // Started last, so that the writer sees all the fields reset above; the close() at the top has
  // joined any earlier writer.
  writer_ = std::thread([this] { writeLoop(); });
  return true;
}

WavRecorder::Chunk* WavRecorder::current() {
  if (filling_) return filling_;
  const std::uint32_t h = head_.load(std::memory_order_relaxed);
  // Both counters run on and wrap as unsigned numbers, so the difference is the count of chunks
  // still waiting: head 2050 and tail 2 give 2048, a full ring. The acquire pairs with the
  // writer's release of tail_, so a slot is refilled only after the writer has finished with it.
  if (h - tail_.load(std::memory_order_acquire) >= kChunks) {
    // The file has fallen too far behind: the recording ends here, whole
    // up to this point, and the game goes on.
    overflow_.store(true);
    lostAt_ = fedSamples_;
    open_ = false;
    return nullptr;
  }
  filling_ = &ring_[h % kChunks];
  filling_->silence = 0;
  filling_->n = 0;
  filling_->settle = false;
  return filling_;
}

void WavRecorder::publish() {
  if (!filling_) return;
  filling_ = nullptr;
  head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_release);
  signal_.notify_one();
}

void WavRecorder::sound(const std::int16_t* samples, std::size_t n) {
  if (!open_ || n == 0) return;
  if (zeros_ > 0) {
    // A chunk's silence is written before its samples, so older samples must leave in a chunk of
    // their own or the pause would land ahead of them.
    if (filling_ && filling_->n > 0) publish();
    Chunk* c = current();
    if (!c) return;
    c->silence += zeros_;
    fedSamples_ += zeros_;
    zeros_ = 0;
  }
  begun_ = true;
  unsettled_ = true;
  while (n > 0) {
    Chunk* c = current();
    if (!c) return;
    const std::size_t k = std::min<std::size_t>(n, kChunkSamples - c->n);
    std::memcpy(c->s.data() + c->n, samples, k * sizeof *samples);
    c->n += static_cast<std::uint32_t>(k);
    fedSamples_ += k;
    samples += k;
    n -= k;
    if (c->n == kChunkSamples) publish();
  }
}

void WavRecorder::idle(std::uint64_t n) {
  // Silence before the first sound is no part of the recording.
  if (!open_ || !begun_ || n == 0) return;
  zeros_ += n;
  if (unsettled_) {
    unsettled_ = false;
    if (Chunk* c = current()) {
      // The flag may travel in a chunk without samples, when the last one was published full. The
      // pause itself stays in zeros_ until another sound comes.
      c->settle = true;
      publish();
    }
  }
}

void WavRecorder::writeLoop() {
  // Signals are for the game's thread; a pipe whose reader has gone is an
  // error here (EPIPE), not the end of the program.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::uint32_t t = tail_.load(std::memory_order_relaxed);
  for (;;) {
    // Read before head_: a publish after this line changes signal_, so the wait below returns at
    // once instead of sleeping through it.
    const std::uint32_t seen = signal_.load(std::memory_order_acquire);
    if (t == head_.load(std::memory_order_acquire)) {
      if (closing_.load(std::memory_order_acquire)) break;
      signal_.wait(seen, std::memory_order_acquire);
      continue;
    }
    const Chunk& c = ring_[t % kChunks];
    if (c.silence > 0) wav_.writeSilence(c.silence);
    if (c.n > 0) wav_.write(c.s.data(), c.n);
    if (c.settle) wav_.settle();
    if (!wav_.error().empty()) failed_.store(true, std::memory_order_release);
    tail_.store(++t, std::memory_order_release);
  }
  wav_.close();
  {
    std::lock_guard lock(doneMutex_);
    done_ = true;
  }
  doneCv_.notify_all();
}

void WavRecorder::close(int graceMs) {
  if (!writer_.joinable()) return;
  // The fade after the last sound is kept; the silence after it is not.
  if (open_) publish();
  open_ = false;
  zeros_ = 0;
  closing_.store(true, std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_release);
  signal_.notify_one();
  {
    std::unique_lock lock(doneMutex_);
    if (!doneCv_.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return done_; })) {
      lock.unlock();
      // Ends a wait for a pipe's reader, on which the join below would otherwise hang.
      wav_.cancel();
    }
  }
  writer_.join();
}

std::string WavRecorder::error() const {
  if (overflow_.load()) {
    char when[32];
    std::snprintf(when, sizeof when, "%.1f", rate_ > 0 ? static_cast<double>(lostAt_) / rate_ : 0.0);
    return messages::format(
        "%s did not take the sound as fast as it came (is its reader still reading?); it "
        "holds the first %s s",
        wav_.path().c_str(), when);
  }
  return wav_.error();
}

}  // namespace kavrek
