// SPDX-License-Identifier: GPL-2.0-or-later
// The winning game as a player plays it, in steps that check each screen on
// the way. Each step uses gtest assertions; callers stop on a fatal failure
// (ASSERT_NO_FATAL_FAILURE).
#pragma once

#include "PlaySession.h"

namespace kavrek::testing {

// Title menu, Start, and every story screen of the one way through, up to
// the refuelling game's instruction screen.
void playStory(PlaySession& s);

// The three keys of the instruction screen, then the filling station with
// its empty tank and the running countdown.
void startRefuelling(PlaySession& s);

// 999 presses A and B in turn, sent in bursts, the litres display followed
// after each burst; ends on the escape ending's "Return...".
void fillTank(PlaySession& s);

// Enter, the credits, five keys for the five pauses, the farewell line and
// the last key; with `inHiddenPhase`, that key is sent as soon as the
// blinking farewell is seen in its hidden phase.
void finishEnding(PlaySession& s, bool inHiddenPhase = false);

// The game has ended with status 0 and left the terminal as it found it:
// the same settings, the cursor shown below the game's rows, the default
// colours current.
void expectCleanExit(PlaySession& s);

// Polls until the cursor stands right after `prompt` (trailing blanks
// included) plus `typedAhead` characters on a row that begins with it.
void expectPrompt(const PlaySession& s, std::string_view prompt, int typedAhead = 0);

// The row's length in characters (trailing blanks not counted).
int rowLength(const PlaySession& s, int row);

}  // namespace kavrek::testing
