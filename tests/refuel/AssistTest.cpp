// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling race's opt-in help, as the game knows of it: told to the
// front end when it was asked for from the start. (What the help does to the
// race is tested with the help itself, tests/platform/assist.)
#include <gtest/gtest.h>

#include "RefuelRig.h"
#include "platform/KeyCodes.h"

namespace kavrek::test {
namespace {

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
