// SPDX-License-Identifier: GPL-2.0-or-later
// Every platform call made on a forwarder reaches the platform behind it,
// with its arguments and its answer, whether the forwarder owns that
// platform or borrows it, and whatever a decorator on it overrides.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Forwarding.h"

namespace kavrek {
namespace {

// Logs every call it gets.
class Probe final : public Platform {
 public:
  // The log is borrowed and must outlive the probe, since even the destructor writes to it.
  explicit Probe(std::vector<std::string>& log) : log_(log) {}
  // Leaves a trace of destruction, which is how a test can tell that an owning forwarder took its
  // platform down with it.
  ~Probe() override { log_.push_back("gone"); }
  Nanos now() override {
    log_.push_back("now");
    return 4711;
  }
  void present(const Screen& s) override { log_.push_back("present " + s.rowText(1).substr(0, 2)); }
  void tell(const Activity& a) override { log_.push_back("tell " + a.highlight); }
  void happened(Event e) override { log_.push_back("happened " + std::to_string(static_cast<int>(e))); }
  // Exercises both ways an answer comes back: a key appended to the caller's vector and the
  // returned bool. Deadline 12 logs "wait 12" and gives true; 13 alone gives false.
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
    log_.push_back("wait " + std::to_string(deadline));
    out.push_back({"k"});
    return deadline != 13;
  }
  void wake() override { log_.push_back("wake"); }
  void shutdown() override { log_.push_back("shutdown"); }
  void notice(std::string_view text) override { log_.push_back("notice " + std::string(text)); }

 private:
  std::vector<std::string>& log_;
};

// One platform call: make performs it and checks what comes back, reaches is the one log line the
// probe must have written for it.
struct Call {
  const char* name;
  std::function<void(Platform&)> make;
  const char* reaches;
};

const std::vector<Call>& calls() {
  static const std::vector<Call> kCalls = {
      {"now", [](Platform& p) { EXPECT_EQ(p.now(), 4711); }, "now"},
      {"present",
       [](Platform& p) {
         // The probe logs the first two characters of row 1, so these two cells come out as
         // "present OK".
         Screen s;
         s.at(1, 1).ch = 'O';
         s.at(1, 2).ch = 'K';
         p.present(s);
       },
       "present OK"},
      {"tell",
       [](Platform& p) {
         Activity a;
         a.highlight = "Start";
         p.tell(a);
       },
       "tell Start"},
      {"happened", [](Platform& p) { p.happened(Event::kAssistOn); }, "happened 1"},
      {"wait",
       [](Platform& p) {
         std::vector<KeyEvent> out;
         EXPECT_TRUE(p.wait(12, out));
         // Stops this lambda before out[0] is read from an empty vector.
         ASSERT_EQ(out.size(), 1u);
         EXPECT_EQ(out[0].code, "k");
       },
       "wait 12"},
      {"wait that finds the display gone",
       [](Platform& p) {
         std::vector<KeyEvent> out;
         EXPECT_FALSE(p.wait(13, out));
       },
       "wait 13"},
      {"wake", [](Platform& p) { p.wake(); }, "wake"},
      {"shutdown", [](Platform& p) { p.shutdown(); }, "shutdown"},
      {"notice", [](Platform& p) { p.notice("leise"); }, "notice leise"},
  };
  return kCalls;
}

// A decorator that changes one call: every other one still goes through.
class OnlyPresentChanged final : public Forwarding {
 public:
  using Forwarding::Forwarding;
  // Counts without passing the screen on, so the probe's log stays empty for this call.
  void present(const Screen&) override { ++presents; }
  int presents = 0;
};

TEST(Forwarding, EveryCallReachesAnOwnedOrABorrowedPlatform) {
  for (const Call& c : calls()) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    {
      // The inner scope destroys the forwarder, and the probe with it, before the log is compared;
      // hence "gone" after the call.
      Forwarding owning(std::make_unique<Probe>(log));
      c.make(owning);
    }
    // Comparing the whole log also catches a call forwarded twice or an extra one.
    EXPECT_EQ(log, (std::vector<std::string>{c.reaches, "gone"}));

    log.clear();
    {
      Probe probe(log);
      Forwarding borrowing(probe);
      c.make(borrowing);
      // Checked while the probe still lives, because its own destructor would add "gone".
      EXPECT_EQ(log, std::vector<std::string>{c.reaches});
    }
  }
}

TEST(Forwarding, ADecoratorOverridesOnlyWhatItChanges) {
  for (const Call& c : calls()) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Probe probe(log);
    OnlyPresentChanged decorator(probe);
    c.make(decorator);
    // Made a std::string so that the text is compared, not the pointers.
    if (std::string(c.name) == "present") {
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(decorator.presents, 1);
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.reaches});
    }
  }
}

}  // namespace
}  // namespace kavrek
