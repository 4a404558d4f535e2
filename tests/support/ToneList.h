// SPDX-License-Identifier: GPL-2.0-or-later
// What a recording of the speaker (a WAV file of 16-bit mono samples) plays,
// as a list of tones and rests: the frequency of each tone, measured from the
// square wave's rising edges, and how long it lasts in samples. For the tests
// that compare two recordings of the same game tone for tone.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace kavrek::testing {

struct Wav {
  int rate = 0;
  std::vector<std::int16_t> samples;  // those the file holds
  std::uint32_t riffBytes = 0;        // the lengths its header gives
  std::uint32_t dataBytes = 0;
};

// Reads the PCM samples of a 16-bit mono WAV file; rate 0 if it is none.
inline Wav readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  Wav wav;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
  int rate = 0;
  wav.riffBytes = u32(4);
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      rate = static_cast<int>(u32(body + 4));
    } else if (id == "data") {
      wav.dataBytes = static_cast<std::uint32_t>(size);
      const std::size_t n = std::min(size, bytes.size() - body) / 2;
      wav.samples.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const auto lo = static_cast<unsigned char>(bytes[body + 2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[body + 2 * i + 1]);
        wav.samples[i] = static_cast<std::int16_t>(lo | (hi << 8));
      }
      wav.rate = rate;
      return wav;
    }
    at = body + size + (size & 1);
  }
  return wav;
}

struct Tone {
  int frequency;  // Hz, 0 for a rest
  long samples;
  friend bool operator==(const Tone&, const Tone&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tone& t) {
  return os << (t.frequency == 0 ? std::string("rest") : std::to_string(t.frequency) + " Hz") << " "
            << t.samples;
}

// The tones and rests of `s`. A rest is a run of at least `restAtLeast`
// samples of exact silence (the speaker's silence is exact zeros; a square
// wave passes through a zero only at single samples). Within a stretch of
// sound, each period runs from one rising edge to the next (interpolated
// between samples); a tone is a run of periods of one frequency in whole Hz,
// from its first edge to the next tone's (its fade-in and fade-out counted
// with the first and last tone of the stretch). The silence before the first
// sound is not listed.
inline std::vector<Tone> toneList(const std::vector<std::int16_t>& s, int rate, long restAtLeast = 24) {
  std::vector<Tone> out;
  const long n = static_cast<long>(s.size());
  long i = 0;
  while (i < n && s[static_cast<std::size_t>(i)] == 0) ++i;
  while (i < n) {
    // One stretch of sound: up to a long enough run of zeros.
    long end = i;
    long zeros = 0;
    for (long j = i; j < n; ++j) {
      if (s[static_cast<std::size_t>(j)] == 0) {
        if (++zeros >= restAtLeast) break;
      } else {
        zeros = 0;
        end = j + 1;
      }
    }
    std::vector<double> edges;
    for (long j = i + 1; j < end; ++j) {
      const int a = s[static_cast<std::size_t>(j - 1)];
      const int b = s[static_cast<std::size_t>(j)];
      if (a < 0 && b >= 0) edges.push_back(static_cast<double>(j - 1) + static_cast<double>(-a) / (b - a));
    }
    double from = static_cast<double>(i);
    int current = -1;
    for (std::size_t k = 1; k < edges.size(); ++k) {
      const int f = static_cast<int>(std::lround(rate / (edges[k] - edges[k - 1])));
      if (f == current) continue;
      if (current >= 0) {
        out.push_back({current, std::lround(edges[k - 1] - from)});
        from = edges[k - 1];
      }
      current = f;
    }
    out.push_back({current < 0 ? 1 : current, std::lround(static_cast<double>(end) - from)});
    // The rest up to the next sound.
    long next = end;
    while (next < n && s[static_cast<std::size_t>(next)] == 0) ++next;
    if (next < n) out.push_back({0, next - end});
    i = next;
  }
  return out;
}

}  // namespace kavrek::testing
