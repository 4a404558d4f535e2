// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling game and its endings played on the simulated platform.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "endings/EscapeEnding.h"
#include "game/Game.h"
#include "platform/Cp437.h"
#include "platform/sim/SimPlatform.h"
#include "refuel/RefuelGame.h"
#include "support/SimGame.h"

namespace kavrek::test {

// The game on the simulated platform, for the refuelling game and its
// endings.
struct RefuelRig : SimGame {
  explicit RefuelRig(Nanos start = kNoon) : SimGame(start) {}

  // Ends the three pauses of the instruction screen with the given keys
  // (empty = Shift, which leaves nothing in the buffer); returns the time the
  // last of them goes down, when the loop starts.
  Nanos passInstructions(const std::string& k1 = "", const std::string& k2 = "", const std::string& k3 = "") {
    sim.press(k1);
    sim.press(k2);
    sim.press(k3);
    return sim.now() + 60 * kMillis;
  }

  // Runs the refuelling game: Escape when it hands over to the escape
  // ending, Ended when it ends the program (Esc, the time-out), DisplayGone
  // when the display went away (or the script failed) during a wait.
  enum class Result { Escape, Ended, DisplayGone };
  Result runRefuel() {
    try {
      const Next next = runRefuelGame(game);
      if (next == Next::EscapeEnding) return Result::Escape;
      if (next == Next::Quit) return Result::Ended;
      throw std::logic_error("unexpected hand-over");
    } catch (const ProgramEnd&) {
      return Result::DisplayGone;
    }
  }
  // True when the escape ending ends the program.
  bool runEnding() { return runEscapeEnding(game) == Next::Quit; }

  // Model access (the console's cells are what the next frame shows).
  const Cell& cell(int row, int col) const { return con.screen().at(row, col); }
  std::string text(int row, int col, int len) const {
    return con.screen().rowText(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(len));
  }
  std::string litresShown() const { return text(13, 43, 4); }
  std::string timeShown() const { return text(5, 70, 11); }
  // A row without its trailing blanks.
  std::string trimmedRow(int row) const {
    std::string s = con.screen().rowText(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// A alternating with B, `count` presses, starting with A.
inline std::string alternating(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i % 2 == 0) ? 'A' : 'B';
  return s;
}

}  // namespace kavrek::test
