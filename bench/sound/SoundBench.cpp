// SPDX-License-Identifier: GPL-2.0-or-later
// Sound figures: the delay from a tone call to the first sample of that tone
// rendered (by the audio device's callback or the silent timer), each tone
// started while the device sleeps, and, with a private PulseAudio server,
// to the tone arriving at the server's null sink (read back from its monitor
// with parec); the processor time used while a tune plays and while the
// speaker is idle. Runs with the server (when pulseaudio is installed), with
// SDL's "dummy" driver (paced like a device, plays nothing) and with the
// silent timer. Prints figures; asserts nothing.
#include <SDL.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PulseServer.h"
#include "RealTimePlatform.h"
#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/audio/OpenSound.h"

namespace kavrek {
namespace {

Nanos wallNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double cpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return s(ru.ru_utime) + s(ru.ru_stime);
}

// Real time, no screen, no keys: waits end at their deadline or at wake().
using BenchPlatform = testing::RealTimePlatform;

// Sits between the output and the speaker and notes when the output first
// sees the frequency it waits for.
class Watch : public SoundSource {
 public:
  explicit Watch(SoundSource& inner) : inner_(inner) {}
  void expect(int f) {
    seenAt_.store(0);
    target_.store(f);
  }
  Nanos seenAt() const { return seenAt_.load(); }
  void stepUnit() override { inner_.stepUnit(); }
  int frequency() const override {
    const int f = inner_.frequency();
    if (f != 0 && f == target_.load() && seenAt_.load() == 0) seenAt_.store(wallNow());
    return f;
  }
  bool busy() const override { return inner_.busy(); }

 private:
  SoundSource& inner_;
  std::atomic<int> target_{0};
  mutable std::atomic<Nanos> seenAt_{0};
};

void waitIdle(Console& con, const Speaker& sp) {
  while (sp.busy()) con.pumpUntil(wallNow() + 10 * 1'000'000);
}

// What the server played, read back from its monitor: the times at which
// loud samples arrived.
class MonitorReader {
 public:
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      execlp("parec", "parec", "-d", testing::PulseServer::monitor(), "--raw", "--format=s16le",
             "--rate=48000", "--channels=1", "--latency-msec=2", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
    thread_ = std::thread([this] { read(); });
    return true;
  }
  ~MonitorReader() { stop(); }
  // Stops reading (its thread's time is then no longer ours).
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The first time at or after t at which a loud sample arrived (0: none yet).
  Nanos loudAfter(Nanos t) {
    std::lock_guard lock(m_);
    for (Nanos at : loud_) {
      if (at >= t) return at;
    }
    return 0;
  }

 private:
  void read() {
    std::int16_t buf[96];
    for (;;) {
      const ssize_t r = ::read(fd_, buf, sizeof buf);
      if (r <= 0) return;
      const Nanos at = wallNow();
      bool loud = false;
      for (ssize_t i = 0; i < r / 2; ++i) loud = loud || std::abs(buf[i]) > 2000;
      if (loud) {
        std::lock_guard lock(m_);
        if (loud_.empty() || at - loud_.back() > 20'000'000) loud_.push_back(at);
      }
    }
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread thread_;
  std::mutex m_;
  std::vector<Nanos> loud_;
};

void printSpread(const char* label, const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%s: %s: mean %.2f ms, median %.2f, max %.2f (%zu tones)\n", label, what,
              sum / static_cast<double>(ms.size()), ms[ms.size() / 2], ms.back(), ms.size());
}

void measure(const char* label, SoundOutput& out, MonitorReader* monitor) {
  BenchPlatform platform;
  Console con(platform);
  Speaker sp(con, out);
  Watch watch(sp);
  out.attach(&watch);
  const SoundFacts facts = soundFacts(out);

  // Latency: single tones, each from an idle speaker with the device asleep.
  std::vector<double> rendered, heard;
  for (int i = 0; i < 20; ++i) {
    const Nanos giveUp = wallNow() + 5 * kSecond;
    while (soundFacts(out).deviceOpen && wallNow() < giveUp) con.pumpUntil(wallNow() + 5'000'000);
    con.pumpUntil(wallNow() + 37'000'000 * (i % 5));  // vary the moment
    const int f = 400 + i;
    watch.expect(f);
    const Nanos t0 = wallNow();
    sp.tone(f, 2.0f);
    while (watch.seenAt() == 0 && wallNow() < giveUp) con.pumpUntil(wallNow() + 1'000'000);
    rendered.push_back(static_cast<double>(watch.seenAt() - t0) / 1e6);
    waitIdle(con, sp);
    if (monitor) {
      con.pumpUntil(wallNow() + 300'000'000);
      if (const Nanos at = monitor->loudAfter(t0); at != 0)
        heard.push_back(static_cast<double>(at - t0) / 1e6);
    }
  }
  printSpread(label, "tone call, device asleep -> first sample rendered", rendered);
  printSpread(label, "tone call, device asleep -> arrived at the server's sink (read back by parec)", heard);
  if (facts.device)
    std::printf("%s: device buffer %d samples at %d Hz = %.2f ms\n", label, facts.bufferSamples, facts.rate,
                1000.0 * facts.bufferSamples / facts.rate);

  // From here on the figures are the program's own: the monitor's reader,
  // which reads the sink all the time, is stopped.
  if (monitor) monitor->stop();
  // Processor time while the first game-over tune plays (about 4.7 s).
  double c0 = cpuSeconds();
  Nanos w0 = wallNow();
  sp.playMusic("MFt120o1<l16dfa>dfa>dfa>dfa>l16>dfa>dfa>dfa<<<<<d1");
  waitIdle(con, sp);
  double cpu = cpuSeconds() - c0;
  double wall = static_cast<double>(wallNow() - w0) / 1e9;
  std::printf("%s: tune 1 played in %.3f s wall (expected %.3f s), CPU %.1f ms = %.2f%%\n", label, wall,
              2733.0 * 2048.0 / 1193182.0, cpu * 1000, 100 * cpu / wall);

  // Processor time while nothing plays, 3 s once the device sleeps.
  const Nanos giveUp = wallNow() + 5 * kSecond;
  while (soundFacts(out).deviceOpen && wallNow() < giveUp) con.pumpUntil(wallNow() + 5'000'000);
  c0 = cpuSeconds();
  w0 = wallNow();
  con.pumpUntil(w0 + 3 * kSecond);
  cpu = cpuSeconds() - c0;
  wall = static_cast<double>(wallNow() - w0) / 1e9;
  std::printf("%s: idle %.2f s, CPU %.1f ms = %.3f%%\n", label, wall, cpu * 1000, 100 * cpu / wall);
  out.close();
}

}  // namespace
}  // namespace kavrek

int main() {
  using namespace kavrek;
  std::string error;
  {
    testing::PulseServer pulse;
    if (pulse.start()) {
      setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
      MonitorReader monitor;
      const bool reading = monitor.start();
      auto out = openSoundOutput(SoundOptions{}, error);
      if (out && soundFacts(*out).device)
        measure("PulseAudio null sink", *out, reading ? &monitor : nullptr);
      else
        std::printf("PulseAudio: no device opened\n");
    }
  }
  {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto out = openSoundOutput(SoundOptions{}, error);
    if (out && soundFacts(*out).device)
      measure("SDL dummy driver", *out, nullptr);
    else
      std::printf("SDL dummy driver: no device opened\n");
  }
  {
    SoundOptions mute;
    mute.mute = true;
    auto out = openSoundOutput(mute, error);
    measure("silent timer", *out, nullptr);
  }
  return 0;
}
