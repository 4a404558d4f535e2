// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling race's help on the simulated platform, in virtual time:
// off, the race is the game's own (keys taken before it count as the game
// counts them); on, from the start or switched on with F2 during the race,
// a player pressing any key once a second at the strongest level, or just
// under twice a second at the first, fills the tank in time, and a held key
// fills while it is held. The countdown keeps its pace, and a recording
// taken below the help replays the same game through it.
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "game/Game.h"
#include "platform/Forwarding.h"
#include "platform/KeyCodes.h"
#include "platform/assist/RaceHelp.h"
#include "platform/plain/ScriptKeys.h"
#include "platform/record/RecordingFile.h"
#include "platform/record/RecordingPlatform.h"
#include "platform/record/ReplayPlatform.h"
#include "platform/sim/SimPlatform.h"
#include "refuel/RefuelGame.h"
#include "top/RunGame.h"

namespace kavrek::assist {
namespace {

constexpr Nanos kNoon = 12 * 3600 * kSecond;
const std::string kF2 = keys::function(2);

// The race alone, with the help between the game and the simulated platform.
struct HelpedRace {
  explicit HelpedRace(int level) : help(sim, level) {}
  SimPlatform sim{kNoon};
  RaceHelp help;
  Console con{help};
  GameClock clock{con};
  Speaker speaker{con, sim};
  Game game{con, clock, speaker};

  // The instruction screen's three pauses, ended with these keys; returns
  // when the race's loop begins.
  Nanos passInstructions(const std::string& k1 = "", const std::string& k2 = "", const std::string& k3 = "") {
    sim.press(k1);
    sim.press(k2);
    sim.press(k3);
    return sim.now() + 60 * kMillis;
  }
  // True when the race is won (the escape ending comes next).
  bool run() {
    try {
      return runRefuelGame(game) == Next::EscapeEnding;
    } catch (const ProgramEnd&) {
      return false;
    }
  }
  float litres() const { return game.refuel.litres; }
  float timeLeft() const { return game.refuel.timeLeft; }
};

TEST(RaceHelp, EveryPlayerCanFinishTheRace) {
  struct Case {
    const char* name;
    int level;        // at the start
    Nanos switchAt;   // F2 pressed this long after the race began (-1: never)
    int switches;     // that many times
    std::string key;  // pressed over and over ("": A and B in turn)
    Nanos spacing;    // between presses
    bool won;
  };
  const Nanos second = kSecond;
  const Case cases[] = {
      // Without help the race is the game's: nine or ten presses a second.
      {"no help, A and B ten a second", 0, -1, 0, "", second / 10, true},
      {"no help, A and B nine a second", 0, -1, 0, "", second / 9, false},
      {"no help, one key ten a second", 0, -1, 0, "a", second / 10, false},
      // The first level, as --assist starts it: just under two keys a second.
      {"first level, 1.9 a second", 1, -1, 0, "x", second * 10 / 19, true},
      {"first level, A and B 1.9 a second", 1, -1, 0, "", second * 10 / 19, true},
      {"first level, an arrow key 1.9 a second", 1, -1, 0, keys::kDown, second * 10 / 19, true},
      {"first level, 1.5 a second", 1, -1, 0, "x", second * 2 / 3, false},
      // Switched on in the race: the strongest level wins at one key a second.
      {"strongest, switched on after 5 s, one a second", 0, 5 * second, 3, "x", second, true},
      {"strongest, switched on after 40 s, one a second", 0, 40 * second, 3, "x", second, true},
      {"second level, switched on after 10 s, one a second", 0, 10 * second, 2, "x", second, false},
      {"switched round to off again, one a second", 0, 5 * second, 4, "x", second, false},
      {"first level, switched off after 5 s", 1, 5 * second, 3, "x", second * 10 / 19, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpedRace race(c.level);
    const Nanos start = race.passInstructions();
    for (int i = 0; i < 1200; ++i) {
      const std::string k = c.key.empty() ? std::string(i % 2 == 0 ? "A" : "B") : c.key;
      race.sim.keyAt(start + c.spacing * (i + 1), k);
    }
    for (int i = 0; c.switchAt >= 0 && i < c.switches; ++i)
      race.sim.keyAt(start + c.switchAt + c.spacing / 2 + i * kMillis, kF2);
    EXPECT_EQ(race.run(), c.won) << "litres " << race.litres() << ", time left " << race.timeLeft();
  }
}

TEST(RaceHelp, AKeyFillsAsTheLevelSaysAndTheCountdownKeepsItsPace) {
  // Ten keys far apart at each level; the same race without help, with as
  // many presses of A and B in turn.
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE(level);
    const int presses = kPressesPerKey[static_cast<std::size_t>(level - 1)];
    HelpedRace helped(level);
    HelpedRace plain(0);
    Nanos start = helped.passInstructions();
    for (int i = 0; i < 10; ++i) helped.sim.keyAt(start + kSecond * (i + 1), "x");
    helped.sim.keyAt(start + 30 * kSecond, keys::kEsc);
    start = plain.passInstructions();
    for (int i = 0; i < 10 * presses; ++i)
      plain.sim.keyAt(start + kSecond + 20 * kMillis * i, i % 2 == 0 ? "A" : "B");
    plain.sim.keyAt(start + 30 * kSecond, keys::kEsc);
    EXPECT_FALSE(helped.run());
    EXPECT_FALSE(plain.run());
    EXPECT_EQ(helped.litres(), plain.litres());
    EXPECT_EQ(helped.timeLeft(), plain.timeLeft());
  }
}

TEST(RaceHelp, KeysBeforeTheRaceAreTheGamesAndAHeldKeyFillsOnlyWithTheHelp) {
  struct Case {
    const char* name;
    int level;
    std::string pauses[3];  // the keys that end the instruction screen's pauses
    int held;               // repeats of a held "x" ("a" without help), 30 a second
    float litres;           // after them, given up with Esc
  };
  const Case cases[] = {
      // The game's own rule: the keys left in the buffer are the race's first.
      {"no help, A B A before", 0, {"A", "B", "A"}, 0, 0.15f},
      {"no help, Space before", 0, {" ", " ", " "}, 0, 0.0f},
      {"help, Space before", 1, {" ", " ", " "}, 0, 0.0f},
      // Taken as they were typed, before the race: never multiplied.
      {"help, x y z before", 1, {"x", "y", "z"}, 0, 0.0f},
      {"help, A B A before", 1, {"A", "B", "A"}, 0, 0.15f},
      {"no help, a held for three seconds", 0, {"", "", ""}, 90, 0.05f},
      {"help, x held for three seconds", 1, {"", "", ""}, 90, 22.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpedRace race(c.level);
    const Nanos start = race.passInstructions(c.pauses[0], c.pauses[1], c.pauses[2]);
    for (int i = 0; i < c.held; ++i)
      race.sim.keyAt(start + kSecond + i * kSecond / 30, c.level > 0 ? "x" : "a");
    race.sim.keyAt(start + 10 * kSecond, keys::kEsc);
    EXPECT_FALSE(race.run());
    EXPECT_NEAR(race.litres(), c.litres, 0.001f);
  }
}

TEST(RaceHelp, ItIsSaidWhereTheRaceIsExplainedAndWhenSwitched) {
  HelpedRace race(0);
  const Nanos start = race.passInstructions();
  EXPECT_FALSE(race.sim.assistOn());
  race.sim.keyAt(start + kSecond, kF2);
  race.sim.keyAt(start + 2 * kSecond, kF2);
  race.sim.keyAt(start + 3 * kSecond, kF2);
  race.sim.keyAt(start + 4 * kSecond, kF2);
  race.sim.keyAt(start + 5 * kSecond, keys::kEsc);
  EXPECT_FALSE(race.run());
  const std::vector<std::string> said = race.sim.notices();
  ASSERT_EQ(said.size(), 5u);
  // On the instruction screen, before the race: how to switch it on.
  EXPECT_NE(said[0].find("F2 switches it on"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("5 presses (F2: more)"), std::string::npos) << said[1];
  EXPECT_NE(said[2].find("10 presses (F2: more)"), std::string::npos) << said[2];
  EXPECT_NE(said[3].find("20 presses (F2: off)"), std::string::npos) << said[3];
  EXPECT_EQ(said[4], said[0]);
  // Told to the front end as the event it is, too.
  EXPECT_TRUE(race.sim.assistOn());
  // F2 never reached the game, and the switches changed no litres.
  EXPECT_EQ(race.litres(), 0.0f);
}

TEST(RaceHelp, OnceTheRaceIsOverF2IsTheGamesAgain) {
  HelpedRace race(1);
  const Nanos start = race.passInstructions();
  for (int i = 0; i < 200; ++i) race.sim.keyAt(start + kSecond / 4 * (i + 1), "x");
  EXPECT_TRUE(race.run());
  // The escape ending waits: the help has said its last.
  race.sim.keyAt(race.sim.now() + kSecond, kF2);
  std::vector<KeyEvent> got;
  Console::Awaits ending(race.con, Awaiting::kEnter);
  race.con.pumpUntil(race.sim.now() + 2 * kSecond);
  // (Behind what the last helped key pressed beyond the full tank, as
  // with keys typed ahead.)
  ASSERT_FALSE(race.con.keyBuffer().empty());
  EXPECT_EQ(race.con.keyBuffer().back(), kF2);
  EXPECT_EQ(race.help.level(), 1);
  ASSERT_FALSE(race.sim.notices().empty());
  EXPECT_EQ(race.sim.notices().back(), "");
}

// Every screen shown, with the tick it was shown at.
class FrameLog final : public Forwarding {
 public:
  using Forwarding::Forwarding;
  void present(const Screen& screen) override {
    frames.emplace_back(tickAt(inner().now()), screen);
    inner().present(screen);
  }
  std::vector<std::pair<std::int64_t, Screen>> frames;
};

std::string readAll(int fd) {
  std::string text;
  char buf[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

TEST(RaceHelp, ARecordingKeepsTheSwitchAndReplaysTheSameGame) {
  // The story to the race, as the golden script plays it (without its
  // race keys); at the race, F2 three times, then one key a second.
  std::ifstream in(std::string(KAVREK_SCRIPTS) + "/lose-time-out.keys", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  plain::ScriptKeys decoder;
  std::deque<std::string> story;
  decoder.feed(text.str(), story);
  decoder.end(story);
  ASSERT_GT(story.size(), 4u);
  story.erase(story.end() - 4, story.end());

  SimPlatform sim(kNoon);
  bool raced = false;
  sim.setIdleHandler([&](SimPlatform& p) {
    if (!story.empty()) {
      p.keyAt(p.now() + 300 * kMillis, story.front());
      story.pop_front();
    } else if (p.activity().awaiting == Awaiting::kRace && !raced) {
      raced = true;
      for (int i = 0; i < 3; ++i) p.keyAt(p.now() + 3 * kSecond + i * kMillis, kF2);
      for (int i = 0; i < 80; ++i) p.keyAt(p.now() + 4 * kSecond + i * kSecond, "x");
    } else if (p.activity().awaiting == Awaiting::kAnyKey) {
      p.keyAt(p.now() + 300 * kMillis, " ");
    } else {
      p.goneAt(p.now() + 5 * kSecond);
    }
  });
  FILE* file = std::tmpfile();
  const int fd = ::dup(fileno(file));
  record::RecordingPlatform recorder(std::make_unique<Forwarding>(sim), fd, "1.0.0");
  RaceHelp liveHelp(recorder, 0);
  FrameLog live(liveHelp);
  const int liveStatus = playKavrek(live, sim);
  ASSERT_TRUE(raced);
  EXPECT_EQ(recorder.error(), "");
  const std::string recording = readAll(fileno(file));
  std::fclose(file);
  // The switch at its tick, and the player's own keys, as pressed.
  int switches = 0;
  for (std::size_t at = 0; (at = recording.find(" {F2}\n", at)) != std::string::npos; ++at) ++switches;
  EXPECT_EQ(switches, 3) << recording;
  EXPECT_LT(recording.find("{F2}"), recording.find(" x\n"));
  EXPECT_EQ(recording.find(" A"), std::string::npos) << recording;
  // It was won: the escape ending's credits came.
  bool credits = false;
  for (const auto& [tick, screen] : live.frames) {
    for (int r = 1; r <= Screen::kRows; ++r)
      credits = credits || screen.rowText(r).find("Return") != std::string::npos;
  }
  EXPECT_TRUE(credits);

  record::Recording rec;
  std::string error;
  ASSERT_TRUE(record::parseRecording(recording, rec, error)) << error;
  SimPlatform display;
  record::ReplayPlatform replay(std::make_unique<Forwarding>(display), rec, false, nullptr);
  RaceHelp replayHelp(replay, rec.assist ? 1 : 0);
  FrameLog replayed(replayHelp);
  const int status = playKavrek(replayed, replay);
  EXPECT_EQ(replay.problem(), "");
  EXPECT_EQ(status, liveStatus);
  ASSERT_EQ(replayed.frames.size(), live.frames.size());
  for (std::size_t i = 0; i < live.frames.size(); ++i)
    ASSERT_TRUE(replayed.frames[i] == live.frames[i]) << "frame " << i;
}

}  // namespace
}  // namespace kavrek::assist
