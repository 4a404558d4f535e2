// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games recorded as they are played on the simulated platform, keys
// coming at odd moments within the clock's ticks, then replayed from the
// recording's text: every screen the game showed comes again at the same
// tick, the same tunes sound, and the replay ends where the game did.
// Recordings that do not fit the game end the replay with a reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "endings/EscapeEnding.h"
#include "platform/Forwarding.h"
#include "platform/plain/ScriptKeys.h"
#include "platform/record/RecordingFile.h"
#include "platform/record/RecordingPlatform.h"
#include "platform/record/ReplayPlatform.h"
#include "platform/sim/SimPlatform.h"
#include "top/RunGame.h"

namespace kavrek::record {
namespace {

// Every screen shown, with the tick it was shown at, and each sound's start.
struct Frame {
  std::int64_t tick;
  Screen screen;
  friend bool operator==(const Frame&, const Frame&) = default;
};

class FrameLog final : public Forwarding {
 public:
  using Forwarding::Forwarding;
  void present(const Screen& screen) override {
    frames.push_back(Frame{tickAt(inner().now()), screen});
    inner().present(screen);
  }
  std::vector<Frame> frames;
};

// Every change of the speaker's frequency, in order, as it is stepped.
class ToneLog final : public SoundOutput, public SoundSource {
 public:
  explicit ToneLog(SoundOutput& out) : out_(out) {}
  void attach(SoundSource* source) override {
    source_ = source;
    out_.attach(this);
  }
  void started(Nanos now) override { out_.started(now); }
  void close() override { out_.close(); }
  void stepUnit() override {
    source_->stepUnit();
    if (const int f = source_->frequency(); tones.empty() || tones.back() != f) tones.push_back(f);
    units.emplace_back(source_->frequency(), source_->busy());
  }
  int frequency() const override { return source_->frequency(); }
  bool busy() const override { return source_->busy(); }
  std::vector<int> tones;
  std::vector<std::pair<int, bool>> units;  // every step: what sounds, and still busy

 private:
  SoundOutput& out_;
  SoundSource* source_ = nullptr;
};

// What a replay hands its output: every step in order, taken as an output
// takes them (whenever it gets to them: here at each start and at the end),
// with the unit each stretch starts on.
class HeardLog final : public SoundOutput {
 public:
  void attach(SoundSource* source) override { source_ = source; }
  void started(Nanos now) override {
    take();
    starts.push_back(unitAt(now) + 1);
  }
  void close() override { take(); }
  std::vector<std::pair<int, bool>> units;
  std::vector<std::int64_t> starts;

 private:
  void take() {
    while (source_ && source_->ready()) {
      source_->stepUnit();
      units.emplace_back(source_->frequency(), source_->busy());
    }
  }
  SoundSource* source_ = nullptr;
};

std::deque<std::string> scriptKeys(const std::string& name) {
  std::ifstream in(std::string(KAVREK_SCRIPTS) + "/" + name + ".keys", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  plain::ScriptKeys decoder;
  std::deque<std::string> keys;
  decoder.feed(text.str(), keys);
  decoder.end(keys);
  return keys;
}

std::string readAll(int fd) {
  std::string text;
  char buf[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

struct Played {
  std::vector<Frame> frames;
  std::vector<int> tones;
  std::vector<std::pair<int, bool>> units;
  std::string recording;
  int status = -1;
};

struct GameCase {
  const char* name;
  const char* script;  // from the plain front end's golden scripts
  Nanos start;         // time of day
  Nanos spacing;       // between a wait and the key it gets (whole ticks: at a tick's start)
  Nanos goneAt;        // the display goes away (kForever: when the keys have run out)
  bool ends;           // the game ends by itself
};

void PrintTo(const GameCase& c, std::ostream* os) {
  *os << c.name;
}

// Plays the script's keys on the simulated platform, each `spacing` after
// the game began to wait for want of one, and records the game.
Played playLive(const GameCase& c) {
  SimPlatform sim(c.start);
  sim.goneAt(c.goneAt);
  std::deque<std::string> keys = scriptKeys(c.script);
  sim.setIdleHandler([&](SimPlatform& p) {
    if (keys.empty()) {
      // A player who has seen enough shuts the window.
      if (!c.ends && c.goneAt == kForever) p.goneAt(p.now() + 5 * kSecond);
      return;
    }
    // Whole ticks: just after a tick's start, where the replay hands keys
    // over (so the speaker's units, too, start where they started).
    const Nanos at = c.spacing % tickStart(1) == 0 ? tickStart(tickAt(p.now()) + c.spacing / tickStart(1)) + 1
                                                   : p.now() + c.spacing;
    p.keyAt(at, keys.front());
    keys.pop_front();
  });
  FILE* file = std::tmpfile();
  const int fd = ::dup(fileno(file));
  auto toFile = std::make_unique<RecordingPlatform>(std::make_unique<Forwarding>(sim), fd, "1.0.0");
  RecordingPlatform& recorder = *toFile;
  // The browser keeps its recording as text handed over piece by piece: it
  // must come out the same as the file.
  std::string handed;
  auto toText = std::make_unique<RecordingPlatform>(
      std::move(toFile), [&](const std::string& piece) { handed += piece; }, "1.0.0");
  FrameLog log(*toText);
  ToneLog tones(sim);
  Played played;
  played.status = playKavrek(log, tones);
  played.frames = std::move(log.frames);
  played.tones = std::move(tones.tones);
  played.units = std::move(tones.units);
  EXPECT_EQ(recorder.error(), "");
  EXPECT_EQ(toText->error(), "");
  played.recording = readAll(fileno(file));
  std::fclose(file);
  EXPECT_EQ(handed, played.recording);
  return played;
}

class RecordedOnTheSimulator : public ::testing::TestWithParam<GameCase> {};

TEST_P(RecordedOnTheSimulator, ReplaysEveryScreenAtItsTick) {
  const Played live = playLive(GetParam());
  ASSERT_GT(live.frames.size(), 10u);
  Recording rec;
  std::string error;
  ASSERT_TRUE(parseRecording(live.recording, rec, error)) << error << "\n" << live.recording;
  ASSERT_FALSE(rec.batches.empty());
  EXPECT_EQ(rec.ending, GetParam().ends ? Ending::kEnded : Ending::kGone);

  SimPlatform display;
  HeardLog output;
  ReplayPlatform replay(std::make_unique<Forwarding>(display), rec, false, &output);
  FrameLog log(replay);
  ToneLog heard(replay);
  const int status = playKavrek(log, heard);
  EXPECT_EQ(replay.problem(), "") << live.recording;
  EXPECT_EQ(status, live.status);
  // The same tunes: the picks made from the clock came out the same.
  EXPECT_EQ(heard.tones, live.tones);
  // And what the output was handed is what the live game's output stepped,
  // unit for unit.
  EXPECT_TRUE(output.units == live.units)
      << output.units.size() << " units heard, " << live.units.size() << " stepped live";
  if (GetParam().spacing % tickStart(1) != 0) {
    // A key within a tick starts the sound's units there; the replay
    // starts them just after the tick's start, so a screen shown after a short
    // tone may come a tick apart. The screens themselves are the same.
    auto screens = [](const std::vector<Frame>& frames) {
      std::vector<Screen> out;
      for (const Frame& f : frames) {
        if (out.empty() || !(out.back() == f.screen)) out.push_back(f.screen);
      }
      return out;
    };
    EXPECT_TRUE(screens(log.frames) == screens(live.frames));
    return;
  }
  for (std::size_t i = 0; i < std::min(live.frames.size(), log.frames.size()); ++i) {
    ASSERT_EQ(log.frames[i], live.frames[i]) << "frame " << i << " of " << live.frames.size() << " (ticks "
                                             << log.frames[i].tick << " and " << live.frames[i].tick << ")";
  }
  EXPECT_EQ(log.frames.size(), live.frames.size());
}

const Nanos kNoon = 12 * 3600 * kSecond;

INSTANTIATE_TEST_SUITE_P(
    Games, RecordedOnTheSimulator,
    ::testing::Values(
        // The game-over tune is picked from the clock: games started at other times.
        GameCase{"LostAtNoon", "lose-surrender-at-once", kNoon, 137 * kMillis, kForever, false},
        GameCase{"LostAtNoonOnTicks", "lose-surrender-at-once", kNoon, tickStart(3), kForever, true},
        GameCase{"LostInTheMorning", "lose-surrender-at-once", 8 * 3600 * kSecond + 333 * kMillis,
                 61 * kMillis, kForever, false},
        GameCase{"LostLate", "lose-surrender-at-once", 23 * 3600 * kSecond + 17 * kMillis, 89 * kMillis,
                 kForever, false},
        GameCase{"Won", "win", kNoon + 5 * kMillis, 71 * kMillis, kForever, true},
        GameCase{"WonOnTicks", "win", kNoon, tickStart(1), kForever, true},
        GameCase{"TimedOut", "lose-time-out", kNoon, 43 * kMillis, kForever, true},
        GameCase{"WindowClosedInTheRace", "win", kNoon, 97 * kMillis, kNoon + 90 * kSecond, false}),
    [](const ::testing::TestParamInfo<GameCase>& p) { return std::string(p.param.name); });

// The ticks at which the game showed its screens, each with the keys it had
// taken by then.
class TakenLog final : public Forwarding {
 public:
  using Forwarding::Forwarding;
  void happened(Event e) override {
    if (e == Event::kKeyTaken) ++taken_;
    inner().happened(e);
  }
  void present(const Screen& screen) override {
    const std::pair<std::int64_t, std::uint32_t> at{tickAt(inner().now()), taken_};
    if (seen.empty() || seen.back() != at) seen.push_back(at);
    inner().present(screen);
  }
  std::vector<std::pair<std::int64_t, std::uint32_t>> seen;

 private:
  std::uint32_t taken_ = 0;
};

// The game's ending, from its text to the farewell, on `platform`.
std::vector<std::pair<std::int64_t, std::uint32_t>> playEnding(Platform& platform, SoundOutput& out) {
  TakenLog log(platform);
  Console con(log);
  GameClock clock(con);
  Speaker speaker(con, out);
  Game game(con, clock, speaker);
  EXPECT_EQ(runEscapeEnding(game), Next::Quit);
  log.shutdown();
  return log.seen;
}

// The ending waits for Enter in steps of 0.1 s, two ticks each. A key that
// came within the tick at which a step ends is taken at the end of the next
// step, as the step had ended before the key came; the recording keeps only
// the tick, and the replay hands the key over within it, so the game takes
// it at the same step (handed over at the tick's very start, it would be
// taken a step early).
TEST(ReplayedKeys, AKeyWithinTheTickAStepEndsAtIsTakenAtTheSameStep) {
  const Nanos tick = tickStart(1) - tickStart(0);
  const std::int64_t first = tickAt(kNoon) + 1;
  SimPlatform sim(tickStart(first));
  sim.keyAt(tickStart(first + 10) + tick / 2, "x");
  sim.keyAt(tickStart(first + 40) + tick / 2, "\r");
  sim.setIdleHandler([](SimPlatform& p) {
    if (p.shownRow(1).find("Thanks for playing") != std::string::npos) p.pressShift();
  });
  FILE* file = std::tmpfile();
  std::vector<std::pair<std::int64_t, std::uint32_t>> live;
  {
    RecordingPlatform recorder(std::make_unique<Forwarding>(sim), ::dup(fileno(file)), "1.0.0");
    live = playEnding(recorder, sim);
    EXPECT_EQ(recorder.error(), "");
  }
  const std::string text = readAll(fileno(file));
  std::fclose(file);
  // Taken a step after the one it came in.
  ASSERT_GE(live.size(), 2u);
  EXPECT_NE(std::find(live.begin(), live.end(), std::make_pair(first + 12, std::uint32_t{1})), live.end())
      << ::testing::PrintToString(live);

  Recording rec;
  std::string error;
  ASSERT_TRUE(parseRecording(text, rec, error)) << error << "\n" << text;
  SimPlatform display;
  ReplayPlatform replay(std::make_unique<Forwarding>(display), rec, false, nullptr);
  EXPECT_EQ(playEnding(replay, replay), live) << text;
  EXPECT_EQ(replay.problem(), "");
}

}  // namespace
}  // namespace kavrek::record
