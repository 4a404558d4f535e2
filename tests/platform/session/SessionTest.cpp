// SPDX-License-Identifier: GPL-2.0-or-later
// A session assembled from its options on the simulated platform: the race's
// help as asked or as the replayed recording had it, said before the game;
// the transcript and the key recording written as the game goes; a file that
// cannot be made refuses the session before any other is made; and the
// report names what went wrong, each once, the last notice first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "console/Console.h"
#include "platform/Forwarding.h"
#include "platform/record/ReplayPlatform.h"
#include "platform/session/Session.h"
#include "platform/sim/SimPlatform.h"
#include "support/TestTmp.h"

namespace kavrek::session {
namespace {

const char* const kHelpOn = "refuelling help on: any key but Esc counts as 5 presses (F2: more)";

// A game of one screen that waits for a key (a second at most), and says
// what it was given.
struct Played {
  bool assist = false;
  long noticesBefore = -1;  // notices the platform had when the game began
};
Game oneScreen(SimPlatform& sim, Played& played) {
  return [&sim, &played](Platform& platform, SoundOutput&, bool assist) {
    played.assist = assist;
    played.noticesBefore = static_cast<long>(sim.notices().size());
    Console con(platform);
    con.printLine("Die Tankstelle liegt im Dunkeln.");
    (void)con.waitForKeyDown(platform.now() + kSecond);
    platform.shutdown();
    return 0;
  };
}

record::Recording recording(bool assist) {
  record::Recording r;
  r.version = "9.9.9";
  r.startTick = 786520;
  r.assist = assist;
  r.format = record::kFirstFormat;  // ticks only: a key at tick 5
  r.batches.push_back({0, 5, {"x"}});
  r.ending = record::Ending::kEnded;
  r.endTick = 20;
  return r;
}

TEST(Session, TheHelpIsAsAskedOrAsTheReplayedGameHadIt) {
  struct Case {
    const char* name;
    bool asked;
    int replayed;  // -1: no replay; else the recording's help
    bool on;
  };
  const Case cases[] = {
      {"asked", true, -1, true},
      {"not asked", false, -1, false},
      {"a replay of a game with it, not asked", false, 1, true},
      {"a replay of a game without it, asked", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimPlatform sim;
    Options options;
    options.version = "9.9.9";
    options.assist = c.asked;
    std::string keys;
    options.keys.sink = [&keys](const std::string& text) { keys += text; };
    if (c.replayed >= 0) {
      options.replay = recording(c.replayed == 1);
      options.paced = false;
    }
    Session session(std::move(options));
    EXPECT_EQ(session.assist(), c.on);
    std::string error;
    ASSERT_TRUE(session.assemble(std::make_unique<Forwarding>(sim), nullptr, &sim, error)) << error;
    Played played;
    (void)session.play(oneScreen(sim, played));
    EXPECT_EQ(played.assist, c.on);
    // Said before the game begins, and only when on.
    EXPECT_EQ(played.noticesBefore, c.on ? 1 : 0);
    if (c.on) {
      EXPECT_EQ(sim.notices().front(), kHelpOn);
    }
    if (c.replayed >= 0) {
      EXPECT_EQ(keys, "") << "a replay records no keys";
    } else {
      EXPECT_EQ(keys.rfind("kavrek recording 2\nversion 9.9.9\n", 0), 0u) << keys;
      EXPECT_EQ(keys.find("\nassist\n") != std::string::npos, c.on) << keys;
    }
  }
}

TEST(Session, TheTranscriptAndTheKeysAreWrittenAsTheGameGoes) {
  SimPlatform sim;
  sim.keyAt(sim.now() + kSecond / 4, "j");
  Options options;
  options.version = "9.9.9";
  std::string transcript;
  std::string keys;
  options.transcript.sink = [&transcript](const std::string& text) { transcript += text; };
  options.keys.sink = [&keys](const std::string& text) { keys += text; };
  Session session(std::move(options));
  std::string error;
  ASSERT_TRUE(session.assemble(std::make_unique<Forwarding>(sim), nullptr, &sim, error)) << error;
  Played played;
  std::vector<std::string> said;
  EXPECT_EQ(session.report(session.play(oneScreen(sim, played)), said), 0);
  EXPECT_EQ(said, std::vector<std::string>{});
  EXPECT_NE(transcript.find("Die Tankstelle liegt im Dunkeln."), std::string::npos) << transcript;
  EXPECT_NE(keys.find(" j\n"), std::string::npos) << keys;
  EXPECT_TRUE(sim.shutDown());
}

TEST(Session, AFileThatCannotBeMadeRefusesTheSessionBeforeAnotherIsMade) {
  std::string dirName = testing::testTempTemplate("session");
  ASSERT_NE(::mkdtemp(dirName.data()), nullptr);
  const std::string dir = dirName + "/";
  struct Case {
    const char* name;
    std::string transcript, keys;
    const char* error;  // its start
    bool keysMade;
  };
  const Case cases[] = {
      {"no transcript", dir + "none/t.txt", dir + "keys.txt", "cannot write the transcript ", false},
      {"no key recording", dir + "t.txt", dir + "none/keys.txt", "cannot write the key recording ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimPlatform sim;
    Options options;
    options.transcript.path = c.transcript;
    options.keys.path = c.keys;
    Session session(std::move(options));
    std::string error;
    EXPECT_FALSE(session.assemble(std::make_unique<Forwarding>(sim), nullptr, &sim, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_TRUE(sim.shutDown()) << "the display is given back";
    struct stat st {};
    EXPECT_EQ(::stat(c.keys.c_str(), &st) == 0, c.keysMade);
  }
  ::unlink((dir + "t.txt").c_str());
  ::rmdir(dirName.c_str());
}

TEST(Session, TheReportSaysTheLastNoticeAndAReplayThatDoesNotFit) {
  SimPlatform sim;
  Options options;
  options.version = "9.9.9";
  // The game waits a second for a key that the recording gives only at
  // tick 50: the game ends first, with the recording's keys left over.
  record::Recording r = recording(false);
  r.batches[0].tick = 50;
  r.endTick = 60;
  options.replay = r;
  options.paced = false;
  Session session(std::move(options));
  auto notice = session.noticeSink();
  notice("sound is off: no device");  // before the game is on screen: kept only
  std::string error;
  ASSERT_TRUE(session.assemble(std::make_unique<Forwarding>(sim), nullptr, nullptr, error)) << error;
  EXPECT_EQ(sim.notices(), std::vector<std::string>{});
  notice("sound is off: the device went away");  // shown beside the game
  EXPECT_EQ(sim.notices(), std::vector<std::string>{"sound is off: the device went away"});
  Played played;
  std::vector<std::string> said;
  EXPECT_EQ(session.report(session.play(oneScreen(sim, played)), said), 1);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], "sound is off: the device went away");
  EXPECT_EQ(said[1].rfind("the replay does not fit the game: ", 0), 0u) << said[1];
  EXPECT_EQ(said[1].substr(34), session.replayProblem());
  EXPECT_FALSE(session.replayStoppedByKey());
  notice("sound is off: late");  // after the report: not shown any more
  EXPECT_EQ(sim.notices().size(), 1u);
}

}  // namespace
}  // namespace kavrek::session
