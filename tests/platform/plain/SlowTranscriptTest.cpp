// SPDX-License-Identifier: GPL-2.0-or-later
// A transcript read slowly through a pipe: the game loses at most one budget
// of waiting over the whole game, the transcript ends with its reason, and
// every frame still reaches the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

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

}  // namespace
}  // namespace kavrek::plain
