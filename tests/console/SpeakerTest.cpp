// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's queue, player and music strings on the simulated platform,
// where the player is stepped at every unit boundary of virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "game/Game.h"
#include "platform/Forwarding.h"
#include "platform/sim/SimPlatform.h"

namespace kavrek {
namespace {

// The unit whose step happened at virtual time t (steps fall on unitStart(k)).
std::int64_t unitIndex(Nanos t) {
  return unitAt(t);
}

struct Piece {
  int frequency;
  std::int64_t units;
  friend bool operator==(const Piece&, const Piece&) = default;
};

std::ostream& operator<<(std::ostream& os, const Piece& p) {
  return os << "{" << p.frequency << " Hz, " << p.units << " units}";
}

class SpeakerTest : public ::testing::Test {
 protected:
  SimPlatform sim;
  Console con{sim};
  GameClock clock{con};
  Speaker sp{con, sim};

  // Lets the game wait (a pause ended by Shift) until the player has run dry.
  void playOut() {
    sim.pressShift(60 * kSecond);
    clock.pause(0);
    ASSERT_FALSE(sp.busy());
  }
  // What the speaker sounded, from a fresh start until the player went idle:
  // the tone log's changes with their lengths in units.
  std::vector<Piece> sounded() {
    std::vector<Piece> out;
    const auto& log = sim.toneLog();
    if (log.empty()) return out;
    const std::int64_t first = unitIndex(log.front().at);
    const std::int64_t end = first + sim.unitsStepped() - 1;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const std::int64_t start = unitIndex(log[i].at);
      const std::int64_t stop = i + 1 < log.size() ? unitIndex(log[i + 1].at) : end;
      // The player going idle after a tone shows as a change to silence.
      if (stop > start) out.push_back({log[i].frequency, stop - start});
    }
    return out;
  }
};

// D, F, A of each octave as the tunes use them (base / 2^(6-o), halves up).
struct DfaOctave {
  int d, f, a;
};
constexpr DfaOctave kOct0{73, 87, 110}, kOct1{147, 175, 220}, kOct2{294, 349, 440}, kOct3{587, 699, 880},
    kOct5{2350, 2794, 3520}, kOct6{4699, 5588, 7040};

const char* const kTune1 = "MFt120o1<l16dfa>dfa>dfa>dfa>l16>dfa>dfa>dfa<<<<<d1";
const char* const kTune2a = "mbl24o2ddddaaaaaggggaaddfffdddddddddddddadddd";
const char* const kTune2b = "l32o2ddddaaaaaggggaaddffffffddddd<d8";
const char* const kTune3 = "o5l24c<bagfedc";

TEST_F(SpeakerTest, FirstTuneWalksUpToOctaveSixAndReturnsAsItsTwentyFirstToneEnds) {
  sp.playMusic(kTune1);
  const Nanos returned = sim.now();
  const std::size_t changesAtReturn = sim.toneLog().size();
  playOut();

  // Seven groups of sixteenths: 64 units sounding, 9 silent; the seventh
  // ">" finds octave 6 already reached. Then the whole note D in octave 1.
  std::vector<Piece> expected;
  for (const DfaOctave& o : {kOct0, kOct1, kOct2, kOct3, kOct5, kOct6, kOct6}) {
    for (int f : {o.d, o.f, o.a}) {
      expected.push_back({f, 64});
      expected.push_back({0, 9});
    }
  }
  expected.push_back({147, 1050});
  expected.push_back({0, 150});
  EXPECT_EQ(sounded(), expected);

  // The call came back one unit before the 21st tone (A in octave 6) ended,
  // with the closing note and the silence before it still to sound.
  ASSERT_EQ(changesAtReturn, 41u);
  const auto& log = sim.toneLog();
  EXPECT_EQ(log[40].frequency, 7040);
  EXPECT_EQ(unitIndex(returned), unitIndex(log[41].at) - 1);
  EXPECT_TRUE(sp.foreground());
  EXPECT_EQ(sp.octave(), 1);
}

TEST_F(SpeakerTest, BackgroundStringLongerThanTheQueueReturnsOnceItsRestFits) {
  sp.playMusic(kTune2a);
  // 76 entries, 38 of which fit: the call returns as the player takes the
  // 38th (the silence after the 19th note), at the moment it takes it.
  ASSERT_EQ(sim.toneLog().size(), 38u);
  EXPECT_EQ(sim.toneLog().back().frequency, 0);
  EXPECT_EQ(sim.toneLog().back().at, sim.now());
  EXPECT_FALSE(sp.foreground());

  // The second string names no mode: it plays in background too, and
  // returns when its last of 58 entries is queued (76 + 58 - 38 taken).
  sp.playMusic(kTune2b);
  EXPECT_EQ(sim.toneLog().size(), 96u);
  EXPECT_EQ(sim.toneLog().back().at, sim.now());

  // The falling scale, with a full queue ahead of it, still only waits for room.
  const Nanos before = sim.now();
  sp.playMusic(kTune3);
  EXPECT_EQ(sim.toneLog().size(), 96u + 16u);
  EXPECT_EQ(sim.toneLog().back().at, sim.now());
  EXPECT_GT(sim.now(), before);
  playOut();

  const std::vector<Piece> all = sounded();
  ASSERT_EQ(all.size(), 76u + 58u + 16u);
  // Twenty-fourths: 42 + 6 units; thirty-seconds 31 + 4; the eighth 130 + 18.
  EXPECT_EQ(all[0], (Piece{294, 42}));
  EXPECT_EQ(all[1], (Piece{0, 6}));
  EXPECT_EQ(all[76], (Piece{294, 31}));
  EXPECT_EQ(all[77], (Piece{0, 4}));
  EXPECT_EQ(all[132], (Piece{147, 130}));
  EXPECT_EQ(all[133], (Piece{0, 18}));
  EXPECT_EQ(all[134], (Piece{2093, 42}));
  EXPECT_EQ(all[148], (Piece{1047, 42}));
  EXPECT_EQ(sp.tempo(), 120);
}

TEST_F(SpeakerTest, ThirdTunePlaysInTheModeTheLastTuneLeft) {
  // Fresh: foreground. The call returns as its second-last tone ends.
  sp.playMusic(kTune3);
  EXPECT_EQ(sim.toneLog().size(), 13u);
  EXPECT_EQ(sim.toneLog().back().frequency, 1175);  // D in octave 4, the 7th note
  playOut();

  // After the second tune: background, back at once with nothing sounded.
  sp.playMusic(kTune2a);
  sp.playMusic(kTune2b);
  playOut();
  const std::size_t before = sim.toneLog().size();
  const Nanos at = sim.now();
  sp.playMusic(kTune3);
  EXPECT_EQ(sim.now(), at);
  EXPECT_EQ(sim.toneLog().size(), before);
  EXPECT_TRUE(sp.busy());
  playOut();

  // The first tune switches back to foreground for the next one.
  sp.playMusic(kTune1);
  playOut();
  const Nanos start = sim.now();
  sp.playMusic(kTune3);
  EXPECT_GT(sim.now(), start);
  EXPECT_EQ(sim.toneLog().back().frequency, 1175);
}

TEST_F(SpeakerTest, ForegroundTonesStayAtMostTwoTonesAhead) {
  constexpr int kTones = 12;
  std::vector<Nanos> returns;
  for (int i = 0; i < kTones; ++i) {
    sp.tone(200 + i, 0.5f);
    returns.push_back(sim.now());
  }
  // The last call came back with the tone two before it in its last unit.
  ASSERT_FALSE(sim.toneLog().empty());
  EXPECT_EQ(sim.toneLog().back().frequency, 200 + kTones - 3);
  playOut();

  const std::vector<Piece> all = sounded();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kTones));
  for (int i = 0; i < kTones; ++i) {
    EXPECT_EQ(all[static_cast<std::size_t>(i)], (Piece{200 + i, 16})) << "tone " << i;
  }
  // The first two calls queue at once; call i then returns in the last unit
  // of tone i - 2.
  EXPECT_EQ(returns[0], returns[1]);
  const auto& log = sim.toneLog();
  for (std::size_t i = 2; i < returns.size(); ++i) {
    EXPECT_EQ(unitIndex(returns[i]), unitIndex(log[i - 2].at) + 15) << "call " << i;
  }
}

TEST_F(SpeakerTest, BackgroundToneRunReturnsWithTheQueueFullAndTheEndSilencesIt) {
  sp.playMusic("mb");
  int f = 197;
  for (int i = 0; i < 133; ++i) sp.tone(++f, 0.5f);
  f = 340;
  for (int i = 0; i < 133; ++i) sp.tone(--f, 0.5f);
  // 266 tones: the last call returned when it found room, that is when the
  // player took the 228th; 38 are still waiting behind it.
  ASSERT_EQ(sim.toneLog().size(), 228u);
  EXPECT_EQ(sim.toneLog().back().frequency, 339 - 94);
  EXPECT_EQ(sim.toneLog().back().at, sim.now());

  sp.stopSound();  // as the program's end does
  EXPECT_EQ(sp.frequency(), 0);
  EXPECT_FALSE(sp.busy());
  sim.pressShift(kSecond);
  clock.pause(0);
  // Nothing more sounded: only the change to silence at the next step.
  ASSERT_EQ(sim.toneLog().size(), 229u);
  EXPECT_EQ(sim.toneLog().back().frequency, 0);
}

TEST_F(SpeakerTest, BeepWaitsForTheQueueToRunEmpty) {
  sp.playMusic("mb t120 o4 l8 cde");
  sp.beep();
  sp.beep();
  playOut();
  const auto& log = sim.toneLog();
  ASSERT_EQ(log.size(), 10u);
  const int expected[] = {1047, 0, 1175, 0, 1319, 0, Speaker::kBeepFrequency, 0, Speaker::kBeepFrequency, 0};
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].frequency, expected[i]) << i;
  // Each beep starts only after what was queued before it has sounded out
  // (the last silence of the tune is 18 units; a beep lasts kBeepUnits).
  EXPECT_GT(unitIndex(log[6].at), unitIndex(log[5].at) + 18 - 1);
  EXPECT_EQ(unitIndex(log[7].at), unitIndex(log[6].at) + Speaker::kBeepUnits);
  EXPECT_GT(unitIndex(log[8].at), unitIndex(log[7].at));
  EXPECT_EQ(unitIndex(log[9].at), unitIndex(log[8].at) + Speaker::kBeepUnits);
}

// Counts the game's waits on the simulated platform.
class CountingPlatform : public Forwarding {
 public:
  using Forwarding::Forwarding;
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
    ++waits;
    return inner().wait(deadline, out);
  }
  long waits = 0;
};

TEST(SpeakerWaits, AForegroundTuneWaitsOnlyWhenThePlayerHasMovedOn) {
  SimPlatform sim;
  CountingPlatform counting(sim);
  Console con(counting);
  Speaker sp(con, sim);
  sp.playMusic(kTune1);
  // 41 entries taken before the call returned, over 1478 units: the game
  // waited a few times per entry, never once per unit.
  EXPECT_EQ(sim.toneLog().size(), 41u);
  EXPECT_LE(counting.waits, 3 * 41);
  EXPECT_GE(sim.unitsStepped(), 1400);
}

// Strings that sound the same: case, blanks, unknown characters, clamping.
struct SameSound {
  const char* name;
  const char* music;
  const char* plain;
};
class MusicStringTest : public ::testing::TestWithParam<SameSound> {};

std::vector<Piece> soundOf(const std::string& music) {
  SimPlatform sim;
  Console con{sim};
  GameClock clock{con};
  Speaker sp{con, sim};
  sp.playMusic(music);
  sim.pressShift(60 * kSecond);
  clock.pause(0);
  std::vector<Piece> out;
  const auto& log = sim.toneLog();
  const std::int64_t first = log.empty() ? 0 : unitIndex(log.front().at);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const std::int64_t stop = i + 1 < log.size() ? unitIndex(log[i + 1].at) : first + sim.unitsStepped() - 1;
    if (stop > unitIndex(log[i].at)) out.push_back({log[i].frequency, stop - unitIndex(log[i].at)});
  }
  return out;
}

TEST_P(MusicStringTest, SoundsLikeItsPlainForm) {
  const std::vector<Piece> a = soundOf(GetParam().music);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, soundOf(GetParam().plain));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MusicStringTest,
    ::testing::Values(SameSound{"CaseAndBlanks", "MF T 120 O 4 L 8 c D e", "mft120o4l8cde"},
                      SameSound{"UnknownCharacters", "o4 x c ? # d", "o4cd"},
                      SameSound{"OctaveAboveSix", "o9 c o6 c", "o6cc"},
                      SameSound{"OctaveBelowZero", "o0 < c", "o0c"},
                      SameSound{"TempoOutOfRange", "t999 c t1 c", "t255 c t32 c"},
                      SameSound{"LengthOutOfRange", "l0 c l99 c", "l1 c l64 c"},
                      SameSound{"LengthOfOneNote", "l4 c8 c", "l8 c l4 c"},
                      SameSound{"Modes", "mn c ml c ms c", "ccc"}),
    [](const ::testing::TestParamInfo<SameSound>& p) { return std::string(p.param.name); });

TEST(MusicLengths, NoteAndToneUnits) {
  struct Case {
    int tempo, length, tone, silence;
  };
  for (const Case& c :
       {Case{120, 16, 64, 9}, Case{120, 1, 1050, 150}, Case{120, 24, 42, 6}, Case{120, 32, 31, 4},
        Case{120, 8, 130, 18}, Case{255, 64, 6, 0}, Case{120, 4, 262, 37}}) {
    const Speaker::NoteParts p = Speaker::noteUnits(c.tempo, c.length);
    EXPECT_EQ(p.toneUnits, c.tone) << c.tempo << " " << c.length;
    EXPECT_EQ(p.silenceUnits, c.silence) << c.tempo << " " << c.length;
  }
  EXPECT_EQ(Speaker::toneUnits(0.5f), 16);
  EXPECT_EQ(Speaker::toneUnits(1.0f), 33);
  EXPECT_EQ(Speaker::toneUnits(18.2f), 600);  // 400.4 -> 400, times 1.5
  EXPECT_EQ(Speaker::noteFrequency('d', 0), 73);
  EXPECT_EQ(Speaker::noteFrequency('C', 5), 2093);
  EXPECT_EQ(Speaker::noteFrequency('B', 4), 1976);
  EXPECT_EQ(Speaker::noteFrequency('F', 3), 699);  // 698.5, half up
}

// An output that leaves the stepping to the test.
class HandSteppedOutput : public SoundOutput {
 public:
  void attach(SoundSource*) override {}
  void started(Nanos) override {}
  void close() override {}
};

// What an output that steps ahead of the ear is told: the player is about
// to run out exactly in the last unit of what is queued (entries of several
// lengths, silences among them), and no game call is waited for while
// background play needs none.
TEST(SpeakerHandOver, EndsNextOnlyInTheLastUnitOfWhatIsQueued) {
  struct Case {
    std::string music;
    int tones;  // tone calls of 0.5 ticks after the music
    int units;  // units until the player is idle
  };
  const Speaker::NoteParts sixteenth = Speaker::noteUnits(120, 16);  // lengths as tested above
  const int note = sixteenth.toneUnits + sixteenth.silenceUnits;
  for (const Case& c : {Case{"MB", 1, 16}, Case{"MB", 3, 48}, Case{"MBT120L16O2C", 0, note},
                        Case{"MBT120L16O2CD", 2, 2 * note + 32}, Case{"MBT120L1O1D", 0, 1200}}) {
    SCOPED_TRACE(c.music + " and " + std::to_string(c.tones) + " tones");
    SimPlatform sim;
    Console con(sim);
    HandSteppedOutput out;
    Speaker sp(con, out);
    sp.playMusic(c.music);
    for (int i = 0; i < c.tones; ++i) sp.tone(440, 0.5f);
    std::vector<int> ending;
    int steps = 0;
    while (sp.busy() && steps < 10000) {
      sp.stepUnit();
      ++steps;
      if (sp.endsNext()) ending.push_back(steps);
      EXPECT_FALSE(sp.awaited()) << "step " << steps;
    }
    // The first step takes the first entry; the one after the last unit
    // finds the queue empty.
    EXPECT_EQ(steps, c.units + 1);
    EXPECT_EQ(ending, std::vector<int>{c.units});
  }
}

}  // namespace
}  // namespace kavrek
