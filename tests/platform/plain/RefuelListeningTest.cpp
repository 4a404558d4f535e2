// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling game as a listener hears it, on the simulated platform:
// the player presses A and B at a human pace for a while and then stops, and
// the countdown runs out. Every line the writer gives is kept with the
// virtual time it was given at.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "game/Game.h"
#include "platform/Forwarding.h"
#include "platform/plain/PlainWriter.h"
#include "platform/sim/SimPlatform.h"
#include "refuel/RefuelGame.h"

namespace kavrek::plain {
namespace {

struct Line {
  Nanos at;
  std::string text;
};

// Passes everything to the simulated platform and tells the writer.
class Listener final : public Forwarding {
 public:
  explicit Listener(SimPlatform& sim) : Forwarding(sim), sim_(sim) {}
  void tell(const Activity& a) override {
    activity_ = a;
    sim_.tell(a);
  }
  void happened(Event e) override {
    if (e == Event::kKeyTaken) writer_.keyTaken();
    sim_.happened(e);
  }
  void present(const Screen& s) override {
    sim_.present(s);
    std::string text;
    writer_.frame(s, activity_, sim_.now(), text);
    take(text);
  }
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
    std::string text;
    writer_.tick(sim_.now(), text);
    take(text);
    return sim_.wait(deadline, out);
  }
  void shutdown() override {
    std::string text;
    writer_.finish(text);
    take(text);
    sim_.shutdown();
  }

  std::vector<Line> lines;

 private:
  // Whole lines of `text`, each with the time; what is left (an open
  // prompt) stays for later.
  void take(std::string& text) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = text.substr(start, nl - start);
      line.erase(0, line.find_first_not_of(' '));
      lines.push_back({sim_.now(), line});
    }
    text.erase(0, start);
  }
  SimPlatform& sim_;
  PlainWriter writer_;
  Activity activity_;
};

// A line that is only a number ("13.0", " 0,5"): said without what it counts.
bool bareNumber(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string t = s.substr(first, s.find_last_not_of(' ') - first + 1);
  return !t.empty() && t.find_first_not_of("0123456789.,-") == std::string::npos;
}

TEST(RefuelListening, CountdownAndLitresComeAtAPaceAListenerCanFollow) {
  // Noon and a quarter: a start at which urging messages are drawn.
  SimPlatform sim(12 * 3600 * kSecond + 900 * kSecond);
  Listener listener(sim);
  Console con(listener);
  GameClock clock(con);
  Speaker sp(con, sim);
  Game game(con, clock, sp);
  for (int i = 0; i < 3; ++i) sim.press(" ");
  // Eight presses a second for 40 seconds, then nothing.
  for (int i = 0; i < 320; ++i) sim.press(i % 2 == 0 ? "A" : "B", 125 * kMillis);
  ASSERT_EQ(runRefuelGame(game), Next::Quit) << "the countdown should have run out";
  listener.shutdown();

  std::vector<Line> race;
  std::vector<Nanos> messages;
  for (const Line& l : listener.lines) {
    if (l.text.rfind("Tank: ", 0) == 0) {
      race.push_back(l);
    } else if (l.text == "Gib Gas!" || l.text == "Beeil dich!" || l.text == "Mach schon!" ||
               l.text == "Schneller!") {
      messages.push_back(l.at);
    }
    // Nothing of the picture, and no number without its label.
    EXPECT_EQ(l.text.find("█"), std::string::npos) << l.text;
    EXPECT_FALSE(bareNumber(l.text)) << l.text;
  }
  ASSERT_FALSE(messages.empty()) << "pick a start time with an urging message";
  ASSERT_GE(race.size(), 8u);
  EXPECT_EQ(race.front().text, "Tank: 0,0 von 50 Litern. Zeit: 64,9, noch etwa 107 Sekunden");
  EXPECT_EQ(race.back().text, "Tank: 16,0 von 50 Litern. Zeit: 0,0, die Zeit ist um")
      << "the litres the player stopped at, and the end of the countdown";

  auto withMessage = [&](Nanos at) {
    return std::find(messages.begin(), messages.end(), at) != messages.end();
  };
  // Leaving out the last, told when the countdown ran out.
  for (std::size_t i = 1; i + 1 < race.size(); ++i) {
    const Line& a = race[i - 1];
    const Line& b = race[i];
    EXPECT_TRUE(b.at - a.at >= 10 * kSecond || withMessage(b.at))
        << b.text << " came " << (b.at - a.at) / kMillis << " ms after " << a.text;
  }
  // Every urging message comes with the race as it stood then.
  for (Nanos at : messages) {
    EXPECT_TRUE(std::any_of(race.begin(), race.end(), [&](const Line& l) { return l.at == at; }));
  }
}

}  // namespace
}  // namespace kavrek::plain
