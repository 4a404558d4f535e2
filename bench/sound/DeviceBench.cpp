// SPDX-License-Identifier: GPL-2.0-or-later
// What reaches the sound server, read back from a private PulseAudio null
// sink's monitor with parec while the speaker plays through SDL's real
// output: the silences inside the time-out's siren (one pass, 266 tones in
// the foreground) and its length, the first tone after each wake of the
// sleeping device (how many samples of its fade-in are missing at the
// sink), the delay from a tone call to its first sample at the sink, and
// the silences that were not in the tune (dropouts) in the first game-over
// tune. Prints the figures and the machine's load average; asserts nothing.
// Run it on a busy machine for the figures under load.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PulseServer.h"
#include "RealTimePlatform.h"
#include "SinkMonitor.h"
#include "console/Console.h"
#include "console/Speaker.h"
#include "platform/audio/OpenSound.h"
#include "platform/sound/SoundSynth.h"

namespace kavrek {
namespace {

constexpr int kRate = 48000;

Nanos monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

// The tones from silence as the synthesiser renders them.
std::vector<std::int16_t> rendered(int frequency, int units) {
  SquareSynth synth(kRate);
  UnitPacer pacer(kRate);
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> buf(128);
  for (int u = 0; u < units; ++u) {
    const auto n = static_cast<std::size_t>(pacer.nextUnit());
    synth.render(frequency, buf.data(), n);
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

// How many samples of `want`'s beginning (from its first that sounds) are
// missing where the monitor's sound begins at `at`: the smallest k for
// which the next 200 samples agree from want's k-th on; -1 if none does.
long lostAtOnset(const std::vector<std::int16_t>& s, std::size_t at, const std::vector<std::int16_t>& want) {
  const std::size_t w0 = testing::firstSound(want, 0);
  for (std::size_t k = 0; k + w0 + 200 < want.size() && k < 2000; ++k) {
    bool same = true;
    for (std::size_t i = 0; i < 200 && same; ++i) same = at + i < s.size() && s[at + i] == want[w0 + k + i];
    if (same) return static_cast<long>(k);
  }
  return -1;
}

void waitAsleep(SoundOutput& out) {
  const Nanos giveUp = monotonicNow() + 5 * kSecond;
  while (soundFacts(out).deviceOpen && monotonicNow() < giveUp) {
    timespec ts{0, 5'000'000};
    nanosleep(&ts, nullptr);
  }
}

void run() {
  testing::PulseServer pulse;
  if (!pulse.start()) return;
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  testing::SinkMonitor monitor;
  if (!monitor.start()) return;
  std::string error;
  SoundOptions options;
  options.idleHold = kSecond / 5;
  auto out = openSoundOutput(options, error);
  if (!out || !soundFacts(*out).device) {
    std::printf("no PulseAudio device opened\n");
    return;
  }
  std::printf("device buffer %d samples; load average at the start %s\n", soundFacts(*out).bufferSamples,
              load().c_str());
  testing::RealTimePlatform rt;
  Console con(rt);
  Speaker sp(con, *out);
  auto playedOut = [&] {
    const Nanos giveUp = monotonicNow() + 30 * kSecond;
    while (sp.busy() && monotonicNow() < giveUp) con.pumpUntil(monotonicNow() + 5'000'000);
  };

  // Wakes: single tones, each from a sleeping device.
  const int wakes = 10;
  const std::vector<std::int16_t> wakeTone = rendered(800, Speaker::toneUnits(3.0f));
  std::vector<std::pair<std::size_t, Nanos>> calls;  // monitor size then, call time
  for (int i = 0; i < wakes; ++i) {
    waitAsleep(*out);
    con.pumpUntil(monotonicNow() + 37'000'000 * (i % 4));
    calls.emplace_back(monitor.size(), monotonicNow());
    sp.tone(800, 3.0f);
    playedOut();
  }
  // The siren, one pass, from a sleeping device.
  waitAsleep(*out);
  const std::size_t sirenFrom = monitor.size();
  for (int f = 198; f <= 330; ++f) sp.tone(f, 0.5f);
  for (int f = 339; f >= 207; --f) sp.tone(f, 0.5f);
  playedOut();
  // The first game-over tune.
  waitAsleep(*out);
  const std::size_t tuneFrom = monitor.size();
  sp.playMusic("MFt120o1<l16dfa>dfa>dfa>dfa>l16>dfa>dfa>dfa<<<<<d1");
  playedOut();
  waitAsleep(*out);
  out->close();
  const std::size_t end = monitor.size();
  const Nanos until = monotonicNow() + kSecond / 2;
  while (monitor.size() < end + kRate / 5 && monotonicNow() < until)
    con.pumpUntil(monotonicNow() + 10'000'000);
  monitor.stop();
  const std::vector<std::int16_t> s = monitor.samples();
  std::printf("load average at the end %s\n", load().c_str());

  // Onsets and latency.
  std::vector<long> lost;
  std::vector<double> latency;
  for (const auto& [from, at] : calls) {
    const std::size_t first = testing::firstSound(s, from);
    if (first >= s.size()) continue;
    lost.push_back(lostAtOnset(s, first, wakeTone));
    const Nanos arrived = monitor.arrival(first);
    if (arrived > at) latency.push_back(static_cast<double>(arrived - at) / 1e6);
  }
  std::printf("tone after a wake: samples of the fade-in missing at the sink:");
  for (long l : lost) std::printf(" %ld", l);
  std::printf(" (-1: does not match the rendering at all)\n");
  if (!latency.empty()) {
    std::sort(latency.begin(), latency.end());
    double sum = 0;
    for (double v : latency) sum += v;
    std::printf(
        "tone call -> first sample at the sink (parec's 2 ms blocks): mean %.1f ms, median %.1f, max %.1f\n",
        sum / static_cast<double>(latency.size()), latency[latency.size() / 2], latency.back());
  }

  // The siren: one stretch from its first sample to a silence of 10 ms.
  const std::size_t sirenAt = testing::firstSound(s, sirenFrom);
  const std::size_t sirenEnd = testing::soundEnd(s, sirenAt, kRate / 5);
  const auto gaps = testing::silences(s, sirenAt, sirenEnd, kRate / 1000);
  std::size_t gapSamples = 0;
  for (const auto& g : gaps) gapSamples += g.second;
  std::printf(
      "siren at the sink: %zu silences of 1 ms or more (%.1f ms in all), %.3f s long (%.3f s in the game)\n",
      gaps.size(), 1000.0 * static_cast<double>(gapSamples) / kRate,
      static_cast<double>(sirenEnd - sirenAt) / kRate, 266.0 * 16 * 2048 / 1193182.0);

  // The tune: its own silences are the 1/8 of each note, 15 ms; a dropout
  // is a silence of 1 ms or more that is shorter, or one too many.
  const std::size_t tuneAt = testing::firstSound(s, tuneFrom);
  const std::size_t tuneEnd = testing::soundEnd(s, tuneAt, kRate / 5);
  const auto tuneGaps = testing::silences(s, tuneAt, tuneEnd, kRate / 1000);
  int dropouts = 0;
  for (const auto& g : tuneGaps) dropouts += g.second < static_cast<std::size_t>(kRate * 14 / 1000) ? 1 : 0;
  std::printf(
      "tune 1 at the sink: %zu silences of 1 ms or more (21 are the tune's own), %d shorter than the "
      "tune's own (dropouts), %.3f s long\n",
      tuneGaps.size(), dropouts, static_cast<double>(tuneEnd - tuneAt) / kRate);
}

}  // namespace
}  // namespace kavrek

int main() {
  kavrek::run();
  return 0;
}
