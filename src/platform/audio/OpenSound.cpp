#include "platform/audio/OpenSound.h"

#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sound/SoundSynth.h"
#include "platform/sound/WavRecorder.h"

namespace kavrek {
namespace {

constexpr int kRate = 48000;
// 256 samples at 48 kHz: the callback runs every 5.3 ms.
constexpr int kBufferSamples = 256;

// The audio device: its callback steps the player, so every length is exact
// to the sample.
class DeviceSound : public SoundOutput {
 public:
  explicit DeviceSound(std::unique_ptr<WavRecorder> rec) : renderer_(kRate), rec_(std::move(rec)) {}
  ~DeviceSound() override { close(); }

  // The device opened for this output (SDL converts to its own format).
  void setDevice(SDL_AudioDeviceID dev, int buffer) {
    dev_ = dev;
    buffer_ = buffer;
  }
  std::unique_ptr<WavRecorder> takeRecorder() { return std::move(rec_); }

  static void callback(void* self, Uint8* stream, int len) {
    auto* me = static_cast<DeviceSound*>(self);
    me->renderer_.fill(me->source_, reinterpret_cast<std::int16_t*>(stream),
                       static_cast<std::size_t>(len) / 2, me->rec_ ? me->rec_.get() : nullptr);
  }
  void start() { SDL_PauseAudioDevice(dev_, 0); }

  void attach(SoundSource* source) override {
    if (dev_ == 0) {
      source_ = source;
      return;
    }
    SDL_LockAudioDevice(dev_);
    source_ = source;
    SDL_UnlockAudioDevice(dev_);
  }
  // The device runs all the time; an idle player costs a few steps per callback.
  void started() override {}
  void close() override {
    if (dev_ == 0) return;
    SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    if (rec_) rec_->close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  int bufferSamples() const { return buffer_; }
  std::string recordingError() const override { return rec_ ? rec_->error() : std::string(); }

 private:
  SDL_AudioDeviceID dev_ = 0;
  int buffer_ = 0;
  UnitRenderer renderer_;
  std::unique_ptr<WavRecorder> rec_;
  SoundSource* source_ = nullptr;
};

Nanos monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

void sleepUntil(Nanos t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t / kSecond);
  ts.tv_nsec = static_cast<long>(t % kSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// No device: a thread steps the player at the unit rate, on unit boundaries
// of one fixed time base, only while the player is busy; otherwise it sleeps
// until started() wakes it. It can record what would have sounded.
class TimerSound : public SoundOutput {
 public:
  explicit TimerSound(std::unique_ptr<WavRecorder> rec)
      : epoch_(monotonicNow()), renderer_(rec ? rec->rate() : kRate), rec_(std::move(rec)) {
    thread_ = std::thread([this] { run(); });
  }
  ~TimerSound() override { close(); }

  void attach(SoundSource* source) override {
    std::lock_guard lock(mutex_);
    source_ = source;
  }
  void started() override {
    {
      std::lock_guard lock(mutex_);
      wanted_ = true;
    }
    cv_.notify_one();
  }
  void close() override {
    {
      std::lock_guard lock(mutex_);
      if (quit_) return;
      quit_ = true;
    }
    cv_.notify_one();
    thread_.join();
    if (rec_) rec_->close();
  }
  int rate() const { return rec_ ? rec_->rate() : kRate; }
  std::string recordingError() const override { return rec_ ? rec_->error() : std::string(); }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return quit_ || wanted_; });
      if (quit_) return;
      wanted_ = false;
      // Step at the next unit boundary after now.
      std::int64_t k = unitAt(monotonicNow() - epoch_) + 1;
      if (rec_ && lastUnit_ >= 0) renderer_.idleUnits(k - lastUnit_ - 1, *rec_);
      bool busy = true;
      while (busy) {
        lock.unlock();
        sleepUntil(epoch_ + unitStart(k));
        lock.lock();
        if (quit_) return;
        busy = false;
        int f = 0;
        if (source_) {
          source_->stepUnit();
          busy = source_->busy();
          f = source_->frequency();
        }
        if (rec_) renderer_.unit(f, busy, *rec_);
        lastUnit_ = k++;
      }
    }
  }

  const Nanos epoch_;
  UnitRenderer renderer_;
  std::unique_ptr<WavRecorder> rec_;
  std::mutex mutex_;
  std::condition_variable cv_;
  SoundSource* source_ = nullptr;
  bool wanted_ = false;
  bool quit_ = false;
  std::int64_t lastUnit_ = -1;
  std::thread thread_;
};

std::string oneLine(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out.empty() ? "unknown reason" : out;
}

// The sound libraries below SDL print their own complaints on stderr while
// looking for a device; the player gets our one-line notice instead.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Opens the default audio device, or returns 0 with the reason.
SDL_AudioDeviceID openDevice(void* self, int& buffer, std::string& reason) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = oneLine(SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &DeviceSound::callback;
  want.userdata = self;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    reason = oneLine(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  buffer = have.samples;
  return dev;
}

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(const SoundOptions& options, std::string& notice,
                                             std::string& error, SoundFacts* facts) {
  notice.clear();
  SoundFacts ignored;
  SoundFacts& said = facts ? *facts : ignored;
  std::unique_ptr<WavRecorder> rec;
  if (!options.wavPath.empty()) {
    rec = std::make_unique<WavRecorder>();
    if (!rec->open(options.wavPath, kRate, error)) return nullptr;
  }
  if (options.mute) {
    notice = "sound is off (--mute)";
    auto timer = std::make_unique<TimerSound>(std::move(rec));
    said = SoundFacts{false, timer->rate(), 0};
    return timer;
  }
  // The callback needs the output's address before the device opens; the
  // output is made first and handed the device after.
  auto device = std::make_unique<DeviceSound>(std::move(rec));
  int buffer = kBufferSamples;
  std::string reason;
  const SDL_AudioDeviceID dev = openDevice(device.get(), buffer, reason);
  if (dev == 0) {
    notice = "sound is off: no audio device (" + reason + ")";
    auto timer = std::make_unique<TimerSound>(device->takeRecorder());
    said = SoundFacts{false, timer->rate(), 0};
    return timer;
  }
  device->setDevice(dev, buffer);
  device->start();
  said = SoundFacts{true, kRate, device->bufferSamples()};
  return device;
}

}  // namespace kavrek
