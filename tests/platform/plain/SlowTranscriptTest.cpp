// SPDX-License-Identifier: GPL-2.0-or-later
// A transcript read slowly through a pipe: the game loses at most one budget
// of waiting over the whole game, the transcript ends with its reason, and
// every frame still reaches the screen. A notice from another thread never
// waits for the reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/Console.h"
#include "platform/Forwarding.h"
#include "platform/plain/Transcript.h"
#include "platform/sim/SimPlatform.h"
#include "support/SlowReader.h"

namespace kavrek::plain {
namespace {

TEST(SlowTranscript, TheGameLosesOneBudgetAtMostAndPlaysOn) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    std::size_t take;
    Nanos every;
    bool whole;
  };
  const Case cases[] = {
      {"4 KB every 0.9 s", 4096, 900 * kMillis, false},
      {"256 bytes every 0.9 s", 256, 900 * kMillis, false},
      {"a reader that keeps up", 1 << 16, kMillis, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimPlatform sim;
    testing::SlowReader reader(c.take, c.every);
    std::string error;
    long frames = 0;
    {
      TranscriptPlatform t(std::make_unique<Forwarding>(sim), reader.release(), {}, reader.waiting());
      Console con(t);
      // About 250 KB of story, a line every 60 ms of the game's time.
      for (int i = 0; i < 4000; ++i) {
        con.printLine("Der Wagen rollt weiter durch die Nacht, vorbei an Feldern, Kilometer " +
                      std::to_string(i) + ".");
        con.pumpUntil(sim.now() + 60 * kMillis);
      }
      frames = sim.frames();
      t.shutdown();
      error = t.error();
    }
    EXPECT_LE(reader.now(), outlet::kBudget);
    EXPECT_GE(frames, 4000);
    const std::string& text = reader.drain();
    if (c.whole) {
      EXPECT_EQ(error, "");
      EXPECT_NE(text.find("Kilometer 3999."), std::string::npos);
    } else {
      EXPECT_EQ(error, "its reader was too slow (the game waited for it as long as it may)");
      EXPECT_EQ(text.find("Kilometer 3999."), std::string::npos);
      // What it holds is the game's text from the start, cut at the end only.
      EXPECT_EQ(text.rfind("Der Wagen rollt weiter durch die Nacht, vorbei an Feldern, Kilometer 0.", 0), 0u)
          << text.substr(0, 80);
    }
  }
}

// The sound output's thread gives its notices while the game may be waiting
// for the transcript's reader. Here one comes just then, from inside that
// wait: it returns without waiting for the reader or for the game (were the
// game's lock held through the wait, it would never return), and the game's
// thread writes it, once, where it stands.
TEST(SlowTranscript, ANoticeFromAnotherThreadNeverWaitsForTheReaderOrTheGame) {
  std::signal(SIGPIPE, SIG_IGN);
  SimPlatform sim;
  testing::SlowReader reader(1 << 16, kMillis);
  outlet::Waiting waiting = reader.waiting();
  std::mutex pollersMutex;
  std::vector<std::thread::id> pollers;
  TranscriptPlatform* transcript = nullptr;
  bool noticeGiven = false;
  int printed = 0;
  int printedAtNotice = -1;
  waiting.poll = [&, poll = waiting.poll](pollfd* fds, nfds_t n, int timeoutMs) {
    {
      std::lock_guard lock(pollersMutex);
      pollers.push_back(std::this_thread::get_id());
    }
    if (!noticeGiven) {
      noticeGiven = true;
      printedAtNotice = printed;
      std::thread sound([&] { transcript->notice("sound is off: the device went away"); });
      sound.join();
    }
    return poll(fds, n, timeoutMs);
  };
  std::string error;
  {
    TranscriptPlatform t(std::make_unique<Forwarding>(sim), reader.release(), {}, waiting);
    transcript = &t;
    Console con(t);
    for (; printed < 4000; ++printed) {
      con.printLine("Der Wagen rollt weiter durch die Nacht, vorbei an Feldern, Kilometer " +
                    std::to_string(printed) + ".");
      con.pumpUntil(sim.now() + 60 * kMillis);
    }
    t.shutdown();
    error = t.error();
  }
  ASSERT_TRUE(noticeGiven) << "the reader was never waited for: the case shows nothing";
  EXPECT_EQ(error, "");
  for (const std::thread::id& id : pollers) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(sim.notices(), std::vector<std::string>{"sound is off: the device went away"});
  const std::string& text = reader.drain();
  const std::string line = "[kavrek: sound is off: the device went away]\n";
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find(line, at + 1), std::string::npos);
  // After the lines printed by then, before the next ones.
  EXPECT_LT(text.find("Kilometer " + std::to_string(printedAtNotice - 1) + "."), at);
  EXPECT_GT(text.find("Kilometer " + std::to_string(printedAtNotice + 1) + "."), at);
  EXPECT_NE(text.find("Kilometer 3999."), std::string::npos);
}

}  // namespace
}  // namespace kavrek::plain
