// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/audio/OpenSound.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/messages/Messages.h"
#include "platform/sound/SoundSynth.h"
#include "platform/sound/WavRecorder.h"

namespace kavrek {
namespace {

constexpr int kRate = 48000;
// 256 samples at 48 kHz: the callback runs every 5.3 ms while the device is open.
constexpr int kBufferSamples = 256;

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

std::string oneLine(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out.empty() ? messages::tr("unknown reason") : out;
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

// The speaker's output. One thread of its own (the control thread) owns the
// device: it tries it once at the start, opens it when a sound starts, and
// closes it again once all has been quiet for a while. While it is open, its
// callback steps the player, so every length is exact to the sample. With
// no device the control thread itself steps the player at the unit rate,
// only while the player is busy.
//
// The recording keeps one time line across all this: while the device is
// closed (or the timer waits) the recording's stream ends at a known moment
// (endWall_), and the next sound begins after the silence that truly passed.
class SpeakerOutput : public SoundOutput {
 public:
  SpeakerOutput(const SoundOptions& options, std::unique_ptr<WavRecorder> rec)
      : mute_(options.mute),
        hold_(static_cast<std::int64_t>(Wide{options.idleHold} * kRate / kSecond)),
        notice_(options.notice),
        wavPath_(options.wavPath),
        closeGraceMs_(static_cast<int>(options.closeGrace / (kSecond / 1000))),
        renderer_(kRate),
        rec_(std::move(rec)) {}
  ~SpeakerOutput() override { close(); }

  void attach(SoundSource* source) override {
    {
      std::lock_guard lock(sourceMutex_);
      if (dev_ != 0) SDL_LockAudioDevice(dev_);
      source_ = source;
      if (dev_ != 0) SDL_UnlockAudioDevice(dev_);
    }
    start();
  }
  void started() override { post(kStart); }
  void close() override {
    if (closed_.exchange(true)) return;
    // (Never attached: no device was tried, none is to be closed.)
    std::call_once(startOnce_, [] {});
    if (control_.joinable()) {
      post(kQuit);
      control_.join();
    }
    if (rec_) {
      renderer_.finish(*rec_);
      rec_->close(closeGraceMs_);
    }
  }
  std::string recordingError() const override { return rec_ ? rec_->error() : std::string(); }

  SoundFacts facts() {
    start();
    std::unique_lock lock(readyMutex_);
    readyCv_.wait(lock, [this] { return ready_; });
    return SoundFacts{available_.load(), kRate, available_.load() ? buffer_ : 0, open_.load()};
  }

  static void callback(void* self, Uint8* stream, int len) {
    static_cast<SpeakerOutput*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                            static_cast<std::size_t>(len) / 2);
  }

 private:
  enum : std::uint32_t { kStart = 1, kIdle = 2, kQuit = 4 };

  void post(std::uint32_t event) {
    events_.fetch_or(event, std::memory_order_acq_rel);
    events_.notify_one();
  }
  void start() {
    std::call_once(startOnce_, [this] { control_ = std::thread([this] { run(); }); });
  }
  // Why sound is off, said with what becomes of the recording: it goes on,
  // or (once it has stopped short) it has stopped; why it stopped is said
  // when the game is over.
  void sayOff(const std::string& why) {
    offWhy_ = why;
    if (!notice_) return;
    using messages::format;
    std::string text;
    if (!rec_) {
      text = format("sound is off: %s", why.c_str());
    } else {
      recStopSaid_ = rec_->stopped();
      text = recStopSaid_
                 ? format("sound is off: %s; the recording to %s has stopped", why.c_str(), wavPath_.c_str())
                 : format("sound is off: %s; the recording to %s goes on", why.c_str(), wavPath_.c_str());
    }
    notice_(text);
  }
  // The silent timer's check, once a unit: a recording said to go on that
  // has stopped short is said to have stopped.
  void checkRecording() {
    if (!offWhy_.empty() && !recStopSaid_ && rec_->stopped()) sayOff(offWhy_);
  }

  // The audio thread. Never waits for anything but the device lock SDL
  // holds around it.
  void fill(std::int16_t* out, std::size_t n) {
    WavRecorder* rec = rec_.get();
    if (stopping_) {
      // About to be closed: nothing more is stepped, and the recording
      // counts this time with the pause that follows.
      renderer_.silence(out, n, nullptr);
      return;
    }
    const Nanos now = monotonicNow();
    if (fresh_) {
      fresh_ = false;
      if (rec && endWall_ != 0 && now > endWall_)
        rec->idle(static_cast<std::uint64_t>(Wide{now - endWall_} * kRate / kSecond));
    }
    renderer_.fill(source_, out, n, rec);
    endWall_ = now + static_cast<Nanos>(Wide{n} * kSecond / kRate);
    quiet_ = renderer_.quiet() ? quiet_ + static_cast<std::int64_t>(n) : 0;
    if (quiet_ >= hold_ && !idleSent_) {
      idleSent_ = true;
      post(kIdle);
    }
  }

  void run() {
    // Signals are for the game's thread (SDL's audio thread inherits this).
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    if (!mute_) probe();
    {
      std::lock_guard lock(readyMutex_);
      ready_ = true;
    }
    readyCv_.notify_all();
    for (;;) {
      const std::uint32_t e = events_.exchange(0, std::memory_order_acq_rel);
      if (e == 0) {
        events_.wait(0, std::memory_order_acquire);
        continue;
      }
      if (e & kQuit) break;
      if (e & kIdle) sleepDevice();
      if (e & kStart) wake();
      // A quit that came while the timer stepped is still to be seen.
      if (events_.load() & kQuit) break;
    }
    closeDevice();
    if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL keeps per-thread data (its error text) for threads it did not make.
    if (!mute_) SDL_TLSCleanup();
  }

  // Once at the start: is there a device? It opens, and closes again after
  // the idle time unless a sound starts.
  void probe() {
    std::string reason;
    {
      QuietStderr quiet;
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        sdlUp_ = true;
        if (openDevice(reason)) {
          available_ = true;
          return;
        }
      } else {
        reason = oneLine(SDL_GetError());
      }
    }
    if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlUp_ = false;
    sayOff(messages::format("no audio device (%s)", reason.c_str()));
  }

  bool openDevice(std::string& reason) {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SpeakerOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Opens paused: the callback state below is set before it first runs.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
      reason = oneLine(SDL_GetError());
      return false;
    }
    {
      std::lock_guard lock(sourceMutex_);
      dev_ = dev;
      buffer_ = have.samples;
      fresh_ = true;
      stopping_ = false;
      quiet_ = 0;
      idleSent_ = false;
      renderer_.restart();
    }
    open_ = true;
    SDL_PauseAudioDevice(dev, 0);
    return true;
  }

  void closeDevice() {
    std::lock_guard lock(sourceMutex_);
    if (dev_ == 0) return;
    SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    open_ = false;
  }

  // The callback found all quiet for the idle time: close the device,
  // unless a sound has started since.
  void sleepDevice() {
    if (!open_) return;
    SDL_LockAudioDevice(dev_);
    const bool quiet = renderer_.quiet() && !(source_ && source_->busy());
    if (quiet) {
      stopping_ = true;
    } else {
      quiet_ = 0;
      idleSent_ = false;
    }
    SDL_UnlockAudioDevice(dev_);
    if (quiet) closeDevice();
  }

  // A sound has started.
  void wake() {
    if (open_) return;  // the callback is stepping the player
    if (available_) {
      std::string reason;
      if (openDevice(reason)) return;
      available_ = false;
      sayOff(messages::format("the audio device could not be opened again (%s)", reason.c_str()));
    }
    stepByTimer();
  }

  // No device: steps the player at the unit rate until it is idle.
  void stepByTimer() {
    const Nanos t0 = monotonicNow();
    if (rec_ && endWall_ != 0 && t0 > endWall_)
      rec_->idle(static_cast<std::uint64_t>(Wide{t0 - endWall_} * kRate / kSecond));
    bool busy = true;
    for (std::int64_t k = 0; busy; ++k) {
      sleepUntil(t0 + unitStart(k));
      if (events_.load(std::memory_order_acquire) & kQuit) return;
      int f = 0;
      {
        std::lock_guard lock(sourceMutex_);
        busy = false;
        if (source_) {
          source_->stepUnit();
          busy = source_->busy();
          f = source_->frequency();
        }
      }
      if (rec_) {
        renderer_.unit(f, busy, *rec_);
        checkRecording();
      }
      endWall_ = t0 + unitStart(k + 1);
    }
  }

  const bool mute_;
  const std::int64_t hold_;  // quiet samples before the device closes
  const std::function<void(const std::string&)> notice_;
  const std::string wavPath_;
  const int closeGraceMs_;
  // Control thread: why sound is off ("" while it is on), and whether the
  // notice has said that the recording stopped.
  std::string offWhy_;
  bool recStopSaid_ = false;

  UnitRenderer renderer_;  // the callback's, or the control thread's while no device is open
  std::unique_ptr<WavRecorder> rec_;

  std::mutex sourceMutex_;  // source_ and dev_ against attach()
  SoundSource* source_ = nullptr;
  SDL_AudioDeviceID dev_ = 0;
  int buffer_ = kBufferSamples;

  // The callback's state, set by the control thread while the device is
  // paused or locked.
  bool fresh_ = false;      // the first callback since the device opened
  bool stopping_ = false;   // the device is about to close
  std::int64_t quiet_ = 0;  // samples since the last sound
  bool idleSent_ = false;
  Nanos endWall_ = 0;  // when the recorded stream ends (0: nothing yet)

  // Control thread.
  bool sdlUp_ = false;
  std::atomic<bool> available_{false};
  std::atomic<bool> open_{false};
  std::atomic<std::uint32_t> events_{0};
  std::atomic<bool> closed_{false};
  std::once_flag startOnce_;
  std::thread control_;
  std::mutex readyMutex_;
  std::condition_variable readyCv_;
  bool ready_ = false;
};

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(const SoundOptions& options, std::string& error) {
  std::unique_ptr<WavRecorder> rec;
  if (!options.wavPath.empty()) {
    rec = std::make_unique<WavRecorder>();
    if (!rec->open(options.wavPath, kRate, error)) return nullptr;
  }
  return std::make_unique<SpeakerOutput>(options, std::move(rec));
}

SoundFacts soundFacts(SoundOutput& out) {
  auto* speaker = dynamic_cast<SpeakerOutput*>(&out);
  return speaker ? speaker->facts() : SoundFacts{};
}

}  // namespace kavrek
