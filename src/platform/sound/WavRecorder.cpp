#include "platform/sound/WavRecorder.h"

namespace kavrek {

namespace {
constexpr std::size_t kFadeRoom = 4096;
}

bool WavRecorder::open(const std::string& path, int rate, std::string& error) {
  rate_ = rate;
  begun_ = false;
  fade_.clear();
  fade_.reserve(kFadeRoom);
  zeros_ = 0;
  return wav_.open(path, rate, error);
}

void WavRecorder::flushIdle() {
  if (begun_) {
    wav_.write(fade_.data(), fade_.size());
    wav_.writeSilence(zeros_);
  }
  fade_.clear();
  zeros_ = 0;
}

void WavRecorder::feed(const std::int16_t* samples, std::size_t n, bool busy) {
  if (!wav_.isOpen()) return;
  if (busy) {
    flushIdle();
    begun_ = true;
    wav_.write(samples, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (zeros_ == 0 && samples[i] != 0 && fade_.size() < kFadeRoom) {
      fade_.push_back(samples[i]);
    } else {
      ++zeros_;
    }
  }
}

void WavRecorder::idle(std::uint64_t n) {
  zeros_ += n;
}

void WavRecorder::close() {
  // Keep the fade after the last sound, drop the silence after it.
  if (begun_) wav_.write(fade_.data(), fade_.size());
  fade_.clear();
  zeros_ = 0;
  wav_.close();
}

}  // namespace kavrek
