// SPDX-License-Identifier: GPL-2.0-or-later
// The countdown of the refuelling game: each tick lowers and shows the time
// left, now and then urges the player on, and when the time has run out plays
// the police sirens around a mocking chant, after which the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/GameClock.h"
#include "game/Game.h"

namespace kavrek {

// True once the reading has passed the due time of the next tick. The days
// passed since the due time was set are counted in, so the countdown goes on
// across midnight; within one day it is the plain comparison of readings.
bool countdownDue(const RefuelState& state, DatedReading now);
// The first moment at which countdownDue holds: the start of the first clock
// step whose reading is past the due time.
Nanos countdownDueAt(const RefuelState& state);

// One tick: lowers timeLeft by 0.1, shows it at row 5, column 70, schedules
// the next tick 0.13 s after a fresh reading and runs the urging cycle of
// 151 ticks. When the time has run out it plays the police sequence and
// returns false: the program ends. True while the game goes on.
[[nodiscard]] bool countdownTick(Game& game);

// The urging message for a draw of 0-9 (empty for no message).
std::string_view urgingMessage(const RefuelText& text, int pick);
// Draw at the 100th tick of a cycle: light green on black, and for draws 1-4
// a message at row 17, column 68.
void showUrging(Game& game);
// At the 150th tick: eleven black blanks over the message field.
void eraseUrging(Console& con);
// Two pairs of siren sweeps with the chant screen between them; the program
// ends after it. Keys are not read meanwhile.
void policeSequence(Game& game);
// The chant screen: its two lines, light blue and red.
void showChantScreen(Console& con, const RefuelText& text);

}  // namespace kavrek
