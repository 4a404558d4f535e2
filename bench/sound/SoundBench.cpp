// Sound figures: the delay from a tone call to the first sample of that tone
// rendered for the audio device (and to the step of the silent timer), and
// the processor time used while a tune plays and while the speaker is idle.
// With no audio device it uses SDL's "dummy" driver, which paces the callback
// like a device but plays nothing. Prints figures; asserts nothing.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/audio/OpenSound.h"

#include "RealTimePlatform.h"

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

void measure(const char* label, SoundOutput& out, const SoundFacts& facts) {
  BenchPlatform platform;
  Console con(platform);
  Speaker sp(con, out);
  Watch watch(sp);
  out.attach(&watch);

  // Latency: 40 single tones, each from an idle speaker.
  std::vector<double> ms;
  for (int i = 0; i < 40; ++i) {
    const int f = 400 + i;
    watch.expect(f);
    const Nanos t0 = wallNow();
    sp.tone(f, 0.5f);
    while (watch.seenAt() == 0) con.pumpUntil(wallNow() + 1'000'000);
    ms.push_back(static_cast<double>(watch.seenAt() - t0) / 1e6);
    waitIdle(con, sp);
    con.pumpUntil(wallNow() + 3 * 1'000'000 + i * 137'000);  // vary the phase against the callback
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  const double buffer = facts.device ? 1000.0 * facts.bufferSamples / facts.rate : 0.0;
  std::printf("%s: tone call -> first sample rendered: mean %.2f ms, median %.2f, max %.2f (40 tones)\n",
              label, sum / static_cast<double>(ms.size()), ms[ms.size() / 2], ms.back());
  if (facts.device) {
    std::printf(
        "%s: device buffer %d samples at %d Hz = %.2f ms; estimated call -> audible: mean %.2f ms, max "
        "%.2f\n",
        label, facts.bufferSamples, facts.rate, buffer, sum / static_cast<double>(ms.size()) + buffer,
        ms.back() + buffer);
  }

  // Processor time while the first game-over tune plays (about 4.7 s).
  double c0 = cpuSeconds();
  Nanos w0 = wallNow();
  sp.playMusic("MFt120o1<l16dfa>dfa>dfa>dfa>l16>dfa>dfa>dfa<<<<<d1");
  waitIdle(con, sp);
  double cpu = cpuSeconds() - c0;
  double wall = static_cast<double>(wallNow() - w0) / 1e9;
  std::printf("%s: tune 1 played in %.3f s wall (expected %.3f s), CPU %.1f ms = %.2f%%\n", label, wall,
              2733.0 * 2048.0 / 1193182.0, cpu * 1000, 100 * cpu / wall);

  // Processor time while nothing plays, 2 s.
  c0 = cpuSeconds();
  w0 = wallNow();
  con.pumpUntil(w0 + 2 * kSecond);
  cpu = cpuSeconds() - c0;
  wall = static_cast<double>(wallNow() - w0) / 1e9;
  std::printf("%s: idle %.2f s, CPU %.1f ms = %.3f%%\n", label, wall, cpu * 1000, 100 * cpu / wall);
  out.close();
}

}  // namespace
}  // namespace kavrek

int main() {
  using namespace kavrek;
  std::string notice, error;
  SoundFacts facts;
  {
    auto out = openSoundOutput(SoundOptions{}, notice, error, &facts);
    if (out && facts.device) {
      std::printf("audio device: %s\n", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
      measure("device", *out, facts);
    } else {
      std::printf("no audio device (%s); using SDL's dummy driver\n", notice.c_str());
      out.reset();
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      out = openSoundOutput(SoundOptions{}, notice, error, &facts);
      if (out && facts.device)
        measure("dummy device", *out, facts);
      else
        std::printf("dummy driver: %s\n", notice.c_str());
    }
  }
  {
    auto out = openSoundOutput(SoundOptions{true, ""}, notice, error, &facts);
    measure("silent timer", *out, facts);
  }
  return 0;
}
