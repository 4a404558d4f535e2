// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/audio/OpenSound.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/SpeakerStepper.h"
#include "platform/messages/Messages.h"
#include "platform/sound/SoundSynth.h"
#include "platform/sound/WavRecorder.h"

namespace kavrek {
namespace {

constexpr int kRate = 48000;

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

Nanos samplesToNanos(std::size_t n) {
  return static_cast<Nanos>(Wide{n} * kSecond / kRate);
}

std::string oneLine(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out.empty() ? messages::tr("unknown reason") : out;
}

// ALSA's library writes what it finds wrong (no sound card, a device it
// cannot open) straight to standard error, which in the terminal is the
// game's screen. SDL loads the library itself when it tries ALSA; it is
// loaded here first and told to keep its complaints, and stays loaded, so
// SDL gets this same library with the handler set.
void dropAlsaComplaint(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;  // no ALSA here: nothing to quiet
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* symbol = dlsym(alsa, "snd_lib_error_set_handler");
  if (!symbol) return;
  SetHandler setHandler = nullptr;
  static_assert(sizeof setHandler == sizeof symbol);
  std::memcpy(&setHandler, &symbol, sizeof setHandler);
  setHandler(dropAlsaComplaint);
}

// SDL's own messages while it looks for a device are not for the player,
// who gets our one-line notice instead; the client libraries below it are
// asked to keep quiet too (only where the player has not said otherwise).
void quietSoundLibraries() {
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  quietAlsa();
  setenv("PULSE_LOG", "0", 0);
  setenv("PIPEWIRE_DEBUG", "0", 0);
  setenv("JACK_NO_START_SERVER", "1", 0);
}

// How much the sound server keeps queued for the device, beside SDL's own
// buffer: enough that a busy machine does not let it run dry, small enough
// that a tone still starts within 20 ms of its call. Set for the server's
// client library before SDL starts it, unless the player has set it.
constexpr int kServerLatencyMs = 20;

void askServerLatency(int bufferSamples) {
  static const bool playersOwn = std::getenv("PULSE_LATENCY_MSEC") || std::getenv("PIPEWIRE_LATENCY");
  if (playersOwn) return;
  const int ms = std::max(kServerLatencyMs, bufferSamples * 1000 / kRate);
  setenv("PULSE_LATENCY_MSEC", std::to_string(ms).c_str(), 1);
  setenv("PIPEWIRE_LATENCY", (std::to_string(ms * kRate / 1000) + "/" + std::to_string(kRate)).c_str(), 1);
}

// Kept ready beyond the device's own buffers, for the output's thread and
// the game being late on a busy machine.
constexpr Nanos kLeadMargin = 20'000'000;

// How long the player waits, at most, for a game call that has a tone to
// queue (while the device has enough to play meanwhile).
constexpr Nanos kGameGrace = 30'000'000;

// A sound server may swallow the first samples of a stream it has just
// opened (up to 88 have been seen at a PulseAudio sink): 4 ms of silence go
// first.
constexpr std::size_t kLeadIn = 192;

// Samples rendered ahead of the device: the output's thread writes them,
// the device's callback reads them. Neither ever waits for the other.
class SampleRing {
 public:
  static constexpr std::size_t kSize = std::size_t{1} << 15;  // 0.68 s

  // Samples the callback can take.
  std::size_t level() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }
  // Writer: room for more, written but not yet handed over.
  std::size_t room() const { return kSize - (written_ - head_.load(std::memory_order_acquire)); }
  void write(const std::int16_t* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) buf_[(written_ + i) & (kSize - 1)] = s[i];
    written_ += n;
  }
  void writeSilence(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) buf_[(written_ + i) & (kSize - 1)] = 0;
    written_ += n;
  }
  // Writer: written and not yet played (handed over or not).
  std::size_t ahead() const { return written_ - head_.load(std::memory_order_acquire); }
  // Hands what was written over to the callback.
  void publish() { tail_.store(written_, std::memory_order_release); }
  // Reader: takes up to n samples, returns how many.
  std::size_t take(std::int16_t* out, std::size_t n) {
    const std::size_t h = head_.load(std::memory_order_relaxed);
    const std::size_t k = std::min(n, tail_.load(std::memory_order_acquire) - h);
    for (std::size_t i = 0; i < k; ++i) out[i] = buf_[(h + i) & (kSize - 1)];
    head_.store(h + k, std::memory_order_release);
    return k;
  }

 private:
  std::array<std::int16_t, kSize> buf_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  std::size_t written_ = 0;  // writer only
};

// The speaker's output. One thread of its own (the control thread) owns the
// device: it tries it once at the start, opens it when a sound starts, and
// closes it again once all has been quiet for a while. While a sound plays,
// the same thread steps the player, each unit when it is due on the game's
// clock (the unit grid and the rule every output keeps: SpeakerStepper), so
// that the game hears from its speaker at the same moments with the device
// on or off, and in a replay. Each unit is rendered into a ring the device's
// callback plays from, the device playing a few buffers behind. A game call
// the player wakes (a foreground tone waiting for the one before to end)
// gets the time to queue its tone: the next step waits for it, as long as
// what is ready still covers the device's next buffer. With no device the
// same thread steps the player by the same clock, only while it is busy.
//
// The recording gets every sample as it is rendered, and keeps the game's
// time line across pauses: the silence between two stretches is the units
// between them on that grid, however long the device took.
class SpeakerOutput : public SoundOutput {
 public:
  SpeakerOutput(const SoundOptions& options, std::unique_ptr<WavRecorder> rec)
      : mute_(options.mute),
        hold_(options.idleHold),
        wantBuffer_(options.deviceBuffer > 0 ? options.deviceBuffer : kDeviceBuffer),
        notice_(options.notice),
        wavPath_(options.wavPath),
        closeGraceMs_(static_cast<int>(options.closeGrace / (kSecond / 1000))),
        renderer_(kRate),
        rec_(std::move(rec)) {}
  ~SpeakerOutput() override { close(); }

  void attach(SoundSource* source) override {
    {
      std::lock_guard lock(sourceMutex_);
      source_ = source;
      stepper_.attach(source);
    }
    start();
  }
  void started(Nanos now) override {
    {
      std::lock_guard lock(startMutex_);
      // (A start the thread has not got to yet: it starts a stretch that
      // finds the player idle, if any; more than a few never wait.)
      if (starts_.size() < 64) starts_.push_back({now, monotonicNow() - now});
    }
    post(kStart);
  }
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
    return SoundFacts{available_.load(), kRate, available_.load() ? buffer_.load() : 0, open_.load(),
                      dropouts_.load()};
  }

  static void callback(void* self, Uint8* stream, int len) {
    static_cast<SpeakerOutput*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                            static_cast<std::size_t>(len) / 2);
  }

 private:
  enum : std::uint32_t { kStart = 1, kQuit = 2 };

  // A stretch the game started: when on its clock, and its clock's offset
  // from this thread's.
  struct Start {
    Nanos at;
    Nanos offset;
  };
  bool takeStart(Start& s) {
    std::lock_guard lock(startMutex_);
    if (starts_.empty()) return false;
    s = starts_.front();
    starts_.pop_front();
    return true;
  }
  static std::size_t serverSamples() { return static_cast<std::size_t>(kRate * kServerLatencyMs / 1000); }
  static std::size_t marginSamples() { return static_cast<std::size_t>(Wide{kLeadMargin} * kRate / kSecond); }

  void post(std::uint32_t event) {
    {
      std::lock_guard lock(eventMutex_);
      events_ |= event;
    }
    eventCv_.notify_one();
  }
  std::uint32_t takeEvents() {
    std::lock_guard lock(eventMutex_);
    return std::exchange(events_, 0);
  }
  bool quitting() {
    std::lock_guard lock(eventMutex_);
    return (events_ & kQuit) != 0;
  }
  // Waits for an event until `deadline` (kForever: for as long as it takes).
  void waitEvent(Nanos deadline) {
    std::unique_lock lock(eventMutex_);
    if (deadline == kForever) {
      eventCv_.wait(lock, [this] { return events_ != 0; });
    } else {
      const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadline)};
      eventCv_.wait_until(lock, until, [this] { return events_ != 0; });
    }
  }
  void start() {
    std::call_once(startOnce_, [this] {
      // The environment is set here, on the caller's thread, before the
      // output's thread exists (no other thread of ours reads it meanwhile).
      if (!mute_) {
        quietSoundLibraries();
        askServerLatency(wantBuffer_);
      }
      control_ = std::thread([this] { run(); });
    });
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

  // The audio thread: plays what is ready. Never waits for anything but
  // the device lock SDL holds around it.
  void fill(std::int16_t* out, std::size_t n) {
    const std::size_t k = stopping_ ? 0 : ring_.take(out, n);
    std::fill(out + k, out + n, std::int16_t{0});
    if (k < n && playing_.load(std::memory_order_acquire)) dropouts_.fetch_add(1, std::memory_order_relaxed);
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
      const std::uint32_t e = takeEvents();
      if (e & kQuit) break;
      if (Start s; takeStart(s)) {
        if (!play(s)) break;
        continue;
      }
      // All quiet: the device sleeps once it has been for the idle time.
      if (open_ && ring_.level() == 0 && monotonicNow() >= quietSince_ + hold_) {
        closeDevice();
        continue;
      }
      waitEvent(open_ ? quietSince_ + hold_ : kForever);
    }
    playOut();
    closeDevice();
    if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL keeps per-thread data (its error text) for threads it did not make.
    if (!mute_) SDL_TLSCleanup();
  }

  // The end: a tone cut off fades out (in the recording too), and the
  // device is given the time to play what it has been handed, the fade
  // included, and what the sound server holds of it, before it closes: it
  // ends as the recording does, never at full level.
  void playOut() {
    const bool cut = !renderer_.quiet();
    std::array<std::int16_t, 128> unit{};
    while (!renderer_.quiet()) {
      const std::size_t k = renderer_.unit(0, false, unit.data(), rec_.get());
      if (open_) ring_.write(unit.data(), k);
    }
    if (!open_) return;
    ring_.publish();
    playing_.store(false, std::memory_order_release);
    if (cut) quietSince_ = monotonicNow() + samplesToNanos(ring_.level());
    // What the device's last buffers and the server's queue still hold.
    const Nanos until = quietSince_ + samplesToNanos(2 * static_cast<std::size_t>(buffer_.load())) +
                        Nanos{kServerLatencyMs} * 1'000'000;
    const Nanos now = monotonicNow();
    if (now < until) sleepUntil(std::min(until, now + kSecond / 2));
  }

  // Once at the start: is there a device? It opens, and closes again after
  // the idle time unless a sound starts.
  void probe() {
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      sdlUp_ = true;
      if (openDevice(reason)) {
        available_ = true;
        quietSince_ = monotonicNow();
        return;
      }
    } else {
      reason = oneLine(SDL_GetError());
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
    want.samples = static_cast<Uint16>(wantBuffer_);
    want.callback = &SpeakerOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Opens paused: the callback state below is set before it first runs.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
      reason = oneLine(SDL_GetError());
      return false;
    }
    dev_ = dev;
    buffer_ = have.samples;
    stopping_ = false;
    open_ = true;
    SDL_PauseAudioDevice(dev, 0);
    return true;
  }

  void closeDevice() {
    if (dev_ == 0) return;
    SDL_LockAudioDevice(dev_);
    stopping_ = true;
    SDL_UnlockAudioDevice(dev_);
    SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    open_ = false;
  }

  // A sound has started: plays it through the device, or with none, by
  // the timer. False when the program is ending.
  bool play(const Start& s) {
    {
      std::lock_guard lock(sourceMutex_);
      stepper_.start(s.at);
    }
    if (!stepper_.running()) return true;
    offset_ = s.offset;
    // The silence since the last stretch, on the game's grid.
    const std::int64_t first = stepper_.nextUnit();
    if (rec_ && recordedTo_ != kNothingYet && first > recordedTo_)
      rec_->idle(static_cast<std::uint64_t>(sampleOf(first) - sampleOf(recordedTo_)));
    if (available_ && !open_) {
      std::string reason;
      if (!openDevice(reason)) {
        available_ = false;
        sayOff(messages::format("the audio device could not be opened again (%s)", reason.c_str()));
      }
    }
    const bool going = stepStretch();
    recordedTo_ = stepper_.nextUnit() + tail_;
    return going;
  }

  // The first sample of unit n on the recording's grid.
  static std::int64_t sampleOf(std::int64_t unit) {
    return static_cast<std::int64_t>(Wide{unit} * 2048 * kRate / kPitHz);
  }

  // Waits until the player may be stepped: its next step is known (a
  // replay's), and a game call the last step woke has had its moment to
  // queue the next tone (for as long as `mayWait` says).
  // False when the program is ending.
  template <class MayWait>
  bool waitStep(MayWait&& mayWait) {
    for (;;) {
      bool hold = false;
      {
        std::lock_guard lock(sourceMutex_);
        hold = source_ && (!source_->ready() || (source_->awaited() && mayWait()));
      }
      if (!hold) return true;
      if (quitting()) return false;
      sleepUntil(monotonicNow() + kSecond / 5000);
    }
  }

  // Steps the player until the stretch is over (its last fade included),
  // each unit when it is due on the game's clock, as every output does; the
  // device, when one is open, plays the samples a little later, from the
  // ring: before a stretch's first unit, the ring is filled up with silence
  // to what the device is to have ready (its next buffers, the server's
  // queue and a margin for this thread being late on a busy machine), so a
  // device that is just waking has silence to swallow and never reaches the
  // tone before its samples are there. A step waits for a game call the last
  // one woke (it has a tone to queue), for a while, as long as what is ready
  // covers the device's next buffer; and for a step that is not known yet.
  // False when the program is ending.
  bool stepStretch() {
    const bool device = open_;
    const std::size_t buffer = static_cast<std::size_t>(buffer_.load());
    const std::size_t target = std::max(2 * buffer, serverSamples()) + buffer + 2 * marginSamples();
    const std::size_t floor = buffer + marginSamples();
    // A device that does not take what it is given (a stream still
    // starting) gets no more than this; the rest is lost to it, never to the
    // game's time or the recording.
    const std::size_t most = std::min(SampleRing::kSize - 256, 4 * target + kRate / 4);
    renderer_.restart();
    tail_ = 0;
    bool first = true;
    std::array<std::int16_t, 128> unit{};
    while (stepper_.running() || !renderer_.quiet()) {
      std::size_t k = 0;
      if (stepper_.running()) {
        const Nanos due = unitStart(stepper_.nextUnit()) + offset_;
        sleepUntil(due);
        if (quitting()) return false;
        const bool waited = waitStep(
            [&] { return monotonicNow() < due + kGameGrace && (!device || ring_.ahead() >= floor); });
        if (!waited) return false;
        std::lock_guard lock(sourceMutex_);
        if (!source_) break;
        const SpeakerStepper::Step st = stepper_.step();
        if (device || rec_) k = renderer_.unit(st.frequency, st.busy, unit.data(), rec_.get());
      } else {
        // The player is idle: what is left of the fade, unstepped.
        k = renderer_.unit(0, false, unit.data(), rec_.get());
        ++tail_;
      }
      if (rec_) checkRecording();
      if (!device) continue;
      if (first) {
        first = false;
        if (const std::size_t ahead = ring_.ahead(); ahead < std::max(target, kLeadIn))
          ring_.writeSilence(std::max(target, kLeadIn) - ahead);
      }
      if (ring_.ahead() + k <= most) ring_.write(unit.data(), k);
      ring_.publish();
      playing_.store(true, std::memory_order_release);
    }
    if (device) {
      ring_.publish();
      playing_.store(false, std::memory_order_release);
      quietSince_ = monotonicNow() + samplesToNanos(ring_.level());
    }
    return true;
  }

  const bool mute_;
  const Nanos hold_;  // quiet time before the device closes
  const int wantBuffer_;
  const std::function<void(const std::string&)> notice_;
  const std::string wavPath_;
  const int closeGraceMs_;
  // Control thread: why sound is off ("" while it is on), and whether the
  // notice has said that the recording stopped.
  std::string offWhy_;
  bool recStopSaid_ = false;

  UnitRenderer renderer_;  // the control thread's
  std::unique_ptr<WavRecorder> rec_;
  SampleRing ring_;

  std::mutex sourceMutex_;  // source_ against attach(): held for each step
  SoundSource* source_ = nullptr;
  SpeakerStepper stepper_;  // the control thread's (attached under sourceMutex_)
  std::mutex startMutex_;
  std::deque<Start> starts_;  // under startMutex_

  // The callback's state, set by the control thread while the device is
  // paused or locked.
  bool stopping_ = false;             // the device is about to close
  std::atomic<bool> playing_{false};  // a sound is being rendered for it
  std::atomic<std::int64_t> dropouts_{0};

  // Control thread.
  SDL_AudioDeviceID dev_ = 0;
  std::atomic<int> buffer_{kDeviceBuffer};
  static constexpr std::int64_t kNothingYet = -1;
  std::int64_t recordedTo_ = kNothingYet;  // the unit the recording has reached
  std::int64_t tail_ = 0;                  // units of fade after the last step
  Nanos offset_ = 0;                       // this thread's clock less the game's
  Nanos quietSince_ = 0;                   // when the last sound left the device
  bool sdlUp_ = false;
  std::atomic<bool> available_{false};
  std::atomic<bool> open_{false};
  std::mutex eventMutex_;
  std::condition_variable eventCv_;
  std::uint32_t events_ = 0;  // under eventMutex_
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
