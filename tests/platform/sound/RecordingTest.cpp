// SPDX-License-Identifier: GPL-2.0-or-later
// The recording of the speaker: the first game-over tune played on the
// simulated platform, rendered unit by unit by the same synthesiser the
// outputs use, written as a WAV file and measured back from its samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sound/SoundSynth.h"
#include "platform/sound/WavRecorder.h"

namespace kavrek {
namespace {

constexpr int kRate = 48000;

// Stands between the simulated platform and the speaker: the platform steps
// the player, and each step's unit is rendered and recorded.
class RecordingOutput : public SoundOutput, public SoundSource {
 public:
  RecordingOutput(SimPlatform& sim, WavRecorder& rec) : sim_(sim), rec_(rec) {}
  void attach(SoundSource* s) override {
    source_ = s;
    sim_.attach(s ? this : nullptr);
  }
  void started(Nanos now) override { sim_.started(now); }
  void close() override { renderer_.finish(rec_); }
  void stepUnit() override {
    source_->stepUnit();
    renderer_.unit(source_->frequency(), source_->busy(), rec_);
  }
  int frequency() const override { return source_->frequency(); }
  bool busy() const override { return source_->busy(); }

 private:
  SimPlatform& sim_;
  WavRecorder& rec_;
  SoundSource* source_ = nullptr;
  UnitRenderer renderer_{kRate};
};

struct Wav {
  std::uint32_t rate = 0, riffSize = 0, dataSize = 0;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;
};

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

Wav readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
      std::string(b.begin() + 36, b.begin() + 40) != "data") {
    ADD_FAILURE() << "not a WAV file: " << path;
    return w;
  }
  w.riffSize = le32(&b[4]);
  w.format = le16(&b[20]);
  w.channels = le16(&b[22]);
  w.rate = le32(&b[24]);
  w.bits = le16(&b[34]);
  w.dataSize = le32(&b[40]);
  for (std::size_t i = 44; i + 1 < b.size(); i += 2)
    w.samples.push_back(static_cast<std::int16_t>(le16(&b[i])));
  EXPECT_EQ(w.riffSize, b.size() - 8);
  EXPECT_EQ(w.dataSize, b.size() - 44);
  return w;
}

// The pitch of samples [from, to): zero crossings placed between samples by
// linear interpolation, fitted to a straight line; its slope is half a period.
double pitch(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  std::vector<double> t;
  for (std::size_t i = from + 1; i < to; ++i) {
    const double a = s[i - 1], b = s[i];
    if ((a < 0 && b >= 0) || (a >= 0 && b < 0)) t.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  if (t.size() < 3) return 0.0;
  const double n = static_cast<double>(t.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const double x = static_cast<double>(i);
    sx += x;
    sy += t[i];
    sxx += x * x;
    sxy += x * t[i];
  }
  const double halfPeriod = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return kRate / (2.0 * halfPeriod);
}

// The sample at which unit u of a recording begins.
std::size_t sampleAt(std::int64_t u) {
  return static_cast<std::size_t>(u * 2048 * kRate / kPitHz);
}

TEST(Recording, FirstTuneHasItsPitchesAndItsLength) {
  const std::string path = ::testing::TempDir() + "kavrek_tune1.wav";
  {
    WavRecorder rec;
    std::string error;
    ASSERT_TRUE(rec.open(path, kRate, error)) << error;
    SimPlatform sim;
    RecordingOutput out(sim, rec);
    Console con(sim);
    GameClock clock(con);
    Speaker sp(con, out);
    sp.playMusic("MFt120o1<l16dfa>dfa>dfa>dfa>l16>dfa>dfa>dfa<<<<<d1");
    sim.pressShift(10 * kSecond);
    clock.pause(0);
    ASSERT_FALSE(sp.busy());
    out.close();
    rec.close();
  }
  const Wav w = readWav(path);
  EXPECT_EQ(w.format, 1);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.rate, static_cast<std::uint32_t>(kRate));

  // 21 sixteenths of 64 + 9 units, the whole note 1050 + 150: 2733 units
  // of 1/582.6 s, about 4.691 s.
  const double expected = 2733.0 * 2048.0 / static_cast<double>(kPitHz) * kRate;
  EXPECT_NEAR(static_cast<double>(w.samples.size()), expected, expected * 0.01);

  const int notes[22] = {73,  87,   110,  147,  175,  220,  294,  349,  440,  587,  699,
                         880, 2350, 2794, 3520, 4699, 5588, 7040, 4699, 5588, 7040, 147};
  std::int64_t unit = 0;
  for (int i = 0; i < 22; ++i) {
    const std::int64_t toneUnits = i < 21 ? 64 : 1050;
    const std::int64_t silenceUnits = i < 21 ? 9 : 150;
    // Leave out the 1 ms fade at the start and a little at the end.
    const std::size_t from = sampleAt(unit) + kRate / 500;
    const std::size_t to = sampleAt(unit + toneUnits) - kRate / 2000;
    ASSERT_LE(to, w.samples.size());
    EXPECT_EQ(std::lround(pitch(w.samples, from, to)), notes[i]) << "note " << i + 1;
    // The silence after it is silent once the fade is over: no offset.
    const std::size_t quiet = sampleAt(unit + toneUnits) + kRate / 500;
    const std::size_t quietEnd = std::min(sampleAt(unit + toneUnits + silenceUnits), w.samples.size());
    for (std::size_t k = quiet; k < quietEnd; ++k) {
      ASSERT_EQ(w.samples[k], 0) << "silence after note " << i + 1 << ", sample " << k;
    }
    unit += toneUnits + silenceUnits;
  }
  std::remove(path.c_str());
}

TEST(Synth, NoClickWhereATonePicksUpOrStops) {
  // From silence the level rises over 1 ms (48 samples); stopping, it falls
  // the same way, and then it is exactly 0. No sample anywhere goes above
  // the level: the beep's 800 Hz (60 samples a period at 48 kHz, so its
  // falling edge lands exactly half way), the sirens' lowest and highest,
  // and pitches whose edges fall between samples.
  const double full = 0.3 * 32767;
  for (const int frequency : {440, 800, 198, 330, 1200, 2400, 147, 7040}) {
    SCOPED_TRACE(::testing::Message() << frequency << " Hz");
    SquareSynth synth(kRate);
    std::vector<std::int16_t> s(20000);
    synth.render(frequency, s.data(), 10000);
    synth.render(0, s.data() + 10000, 10000);
    for (std::size_t i = 0; i < 48; ++i) {
      EXPECT_LE(std::abs(s[i]), full * static_cast<double>(i + 1) / 48 + 1) << i;
      EXPECT_LE(std::abs(s[10000 + i]), full * static_cast<double>(47 - i) / 48 + 1) << i;
    }
    int loudest = 0;
    for (std::size_t i = 0; i < 10000; ++i) {
      ASSERT_LE(std::abs(s[i]), full + 1) << "sample " << i;
      loudest = std::max(loudest, std::abs(int{s[i]}));
    }
    EXPECT_GT(loudest, full * 0.9);
    for (std::size_t i = 10048; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
    EXPECT_TRUE(synth.silent());
  }
}

// A tone of `units` units at `frequency`, then nothing: the player as the
// device's callback sees it.
class OneTone : public SoundSource {
 public:
  OneTone(int frequency, int units) : frequency_(frequency), units_(units) {}
  void stepUnit() override { ++stepped_; }
  int frequency() const override { return stepped_ <= units_ ? frequency_ : 0; }
  bool busy() const override { return stepped_ <= units_; }

 private:
  int frequency_, units_;
  int stepped_ = 0;
};

// Every way a recorded tone ends fades to silence over 1 ms: a tone that
// stops (the beep among them; at 48 kHz many frequencies have exact zeros at
// their edges, and a zero is no end of the fade), and a recording closed in
// the middle of a tone (the program ending during the sirens).
TEST(Recording, EveryToneEndsWithItsWholeFade) {
  struct Case {
    int frequency;
    bool cut;  // the recording ends while the tone still sounds
  };
  const double full = 0.3 * 32767;
  for (const Case c : {Case{800, false}, Case{1200, false}, Case{440, false}, Case{3000, false},
                       Case{800, true}, Case{440, true}}) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz" << (c.cut ? ", cut off" : ""));
    const std::string path = ::testing::TempDir() + "kavrek_fade.wav";
    const int units = 146;
    {
      WavRecorder rec;
      std::string error;
      ASSERT_TRUE(rec.open(path, kRate, error)) << error;
      OneTone tone(c.frequency, units);
      UnitRenderer renderer(kRate);
      std::vector<std::int16_t> buf(256);
      // As the device asks for it: 256 samples at a time, a second in all
      // (or, cut off, a little over half the tone).
      const int buffers = c.cut ? 24 : kRate / 256;
      for (int i = 0; i < buffers; ++i) renderer.fill(&tone, buf.data(), buf.size(), &rec);
      renderer.finish(rec);
      rec.close();
      EXPECT_EQ(rec.error(), "");
    }
    const Wav w = readWav(path);
    const std::size_t n = w.samples.size();
    const std::size_t toneEnd = c.cut ? 24 * 256 : sampleAt(units);
    // 1 ms of fade after the end: 47 or 48 samples with the level above 0.
    EXPECT_GE(n, toneEnd + 46);
    EXPECT_LE(n, toneEnd + 49);
    ASSERT_GT(n, 200u);
    int loud = 0;
    for (std::size_t i = toneEnd - 150; i < toneEnd; ++i) loud = std::max(loud, std::abs(int{w.samples[i]}));
    EXPECT_GT(loud, full * 0.9);
    for (std::size_t i = toneEnd; i < n; ++i)
      ASSERT_LE(std::abs(w.samples[i]), full * static_cast<double>(toneEnd + 48 - i) / 48 + 1)
          << "sample " << i - toneEnd << " of the fade";
    std::remove(path.c_str());
  }
}

TEST(Synth, UnitsSpanTheirExactShareOfSamples) {
  UnitPacer pacer(kRate);
  std::int64_t total = 0;
  for (int u = 1; u <= 582 * 60; ++u) {
    const int n = pacer.nextUnit();
    ASSERT_TRUE(n == 82 || n == 83) << n;
    total += n;
    ASSERT_EQ(static_cast<std::size_t>(total), sampleAt(u));
  }
}

}  // namespace
}  // namespace kavrek
