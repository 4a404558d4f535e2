// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling race's opt-in help: off, the race is as it always was; on,
// any key but Esc fills as much as five presses do, so a player pressing one
// key three times a second wins, while the countdown keeps its pace.
#include <gtest/gtest.h>

#include <string>

#include "RefuelRig.h"
#include "platform/KeyCodes.h"

namespace kavrek::test {
namespace {

struct Outcome {
  RefuelRig::Result result;
  float litres;
  float timeLeft;
};

// The race with presses of `key` (or A and B in turn when empty) every
// `spacing`, for as long as it lasts.
Outcome race(bool assist, const std::string& key, Nanos spacing) {
  RefuelRig rig;
  rig.con.setAssist(assist);
  const Nanos start = rig.passInstructions();
  for (int i = 0; i < 1200; ++i) {
    const std::string k = key.empty() ? std::string(i % 2 == 0 ? "A" : "B") : key;
    rig.sim.keyAt(start + spacing * (i + 1), k);
  }
  const RefuelRig::Result result = rig.runRefuel();
  return {result, rig.game.refuel.litres, rig.game.refuel.timeLeft};
}

TEST(Assist, OnePressAThirdOfASecondWinsOnlyWithTheHelp) {
  struct Case {
    const char* name;
    bool assist;
    std::string key;
    Nanos spacing;
    RefuelRig::Result result;
  };
  const Nanos third = kSecond / 3;
  const Case cases[] = {
      {"one key, helped", true, "x", third, RefuelRig::Result::Escape},
      {"A and B, helped", true, "", third, RefuelRig::Result::Escape},
      {"an arrow key, helped", true, keys::kDown, third, RefuelRig::Result::Escape},
      {"just under two a second, helped", true, "x", kSecond * 10 / 19, RefuelRig::Result::Escape},
      {"A and B without help", false, "", third, RefuelRig::Result::Ended},
      {"one key without help", false, "a", third, RefuelRig::Result::Ended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = race(c.assist, c.key, c.spacing);
    EXPECT_EQ(o.result, c.result) << "litres " << o.litres << ", time left " << o.timeLeft;
  }
}

TEST(Assist, EachHelpedPressFillsAsFivePressesDoAndTheClockKeepsItsPace) {
  // 40 presses, far apart: the helped tank holds what 200 presses give.
  RefuelRig plain;
  RefuelRig helped;
  helped.con.setAssist(true);
  for (RefuelRig* rig : {&plain, &helped}) {
    const Nanos start = rig->passInstructions();
    for (int i = 0; i < 200; ++i) {
      if (rig == &helped && i >= 40) break;
      rig->sim.keyAt(start + 100 * kMillis * (i + 1), i % 2 == 0 ? "A" : "B");
    }
    EXPECT_EQ(rig->runRefuel(), RefuelRig::Result::Ended);
  }
  EXPECT_EQ(helped.game.refuel.litres, plain.game.refuel.litres);
  // Both ran the whole countdown, and Esc still gives up at once.
  EXPECT_LT(helped.game.refuel.timeLeft, 0.1f);
  RefuelRig esc;
  esc.con.setAssist(true);
  const Nanos start = esc.passInstructions();
  esc.sim.keyAt(start + kSecond, keys::kEsc);
  EXPECT_EQ(esc.runRefuel(), RefuelRig::Result::Ended);
  EXPECT_EQ(esc.game.refuel.litres, 0.0f);
  EXPECT_GT(esc.game.refuel.timeLeft, 60.0f);
}

TEST(Assist, TheHelpIsToldToTheFrontEnd) {
  for (bool on : {false, true}) {
    RefuelRig rig;
    rig.con.setAssist(on);
    rig.passInstructions();
    rig.sim.keyAt(rig.sim.now() + 2 * kSecond, keys::kEsc);
    (void)rig.runRefuel();
    EXPECT_EQ(rig.sim.assistOn(), on);
  }
}

}  // namespace
}  // namespace kavrek::test
