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
#include "platform/plain/PlainWriter.h"
#include "platform/sim/SimPlatform.h"
#include "refuel/RefuelGame.h"
#include "shell/Game.h"

namespace kavrek::plain {
namespace {

struct Line {
  Nanos at;
  std::string text;
};

// Passes everything to the simulated platform and tells the writer.
class Listener final : public Platform {
 public:
  explicit Listener(SimPlatform& sim) : sim_(sim) {}
  Nanos now() override { return sim_.now(); }
  void present(const Screen& s) override {
    sim_.present(s);
    screen_ = s;
    fresh_ = true;
  }
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
    std::string text;
    writer_.tick(sim_.now(), text);
    if (fresh_) writer_.frame(screen_, sim_.now(), deadline, text);
    fresh_ = false;
    take(text);
    const std::size_t before = out.size();
    const bool alive = sim_.wait(deadline, out);
    for (std::size_t i = before; i < out.size(); ++i) writer_.keyArrived(out[i].code, text);
    take(text);
    return alive;
  }
  void wake() override { sim_.wake(); }
  void shutdown() override {
    std::string text;
    writer_.finish(text);
    take(text);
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
  Screen screen_{};
  bool fresh_ = false;
};

bool isLitres(const std::string& s) {
  return s.size() >= 3 && std::isdigit(static_cast<unsigned char>(s[0])) &&
         s.find('.') != std::string::npos && s.find(' ') == std::string::npos;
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

  std::vector<Line> zeit, litres;
  std::vector<Nanos> messages;
  for (const Line& l : listener.lines) {
    if (l.text.rfind("Zeit:", 0) == 0) {
      zeit.push_back(l);
    } else if (isLitres(l.text)) {
      litres.push_back(l);
    } else if (l.text == "Gib Gas!" || l.text == "Beeil dich!" || l.text == "Mach schon!" ||
               l.text == "Schneller!") {
      messages.push_back(l.at);
    }
  }
  ASSERT_FALSE(messages.empty()) << "pick a start time with an urging message";
  ASSERT_GE(zeit.size(), 10u);
  ASSERT_GE(litres.size(), 4u);
  EXPECT_EQ(zeit.back().text, "Zeit:   0.0") << "the end of the countdown is heard";
  EXPECT_EQ(litres.back().text, "16.0") << "the litres the player stopped at";

  auto withMessage = [&](Nanos at) {
    return std::find(messages.begin(), messages.end(), at) != messages.end();
  };
  for (const auto* field : {&zeit, &litres}) {
    // Leaving out the first change after the picture and the last value,
    // told when it came to rest.
    for (std::size_t i = 2; i + 1 < field->size(); ++i) {
      const Line& a = (*field)[i - 1];
      const Line& b = (*field)[i];
      EXPECT_TRUE(b.at - a.at >= 5 * kSecond || withMessage(b.at))
          << b.text << " came " << (b.at - a.at) / kMillis << " ms after " << a.text;
    }
  }
  // Every urging message comes with the countdown as it stood then.
  for (Nanos at : messages) {
    EXPECT_TRUE(std::any_of(zeit.begin(), zeit.end(), [&](const Line& l) { return l.at == at; }));
  }
}

}  // namespace
}  // namespace kavrek::plain
