// SPDX-License-Identifier: GPL-2.0-or-later
// What every screen of the game works with: the console, clock and speaker
// services, and the few program-wide values that live for the whole run.
// The loop that runs the screens is in top/RunGame.h.
#pragma once

#include <cstdint>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "texts/GameText.h"

namespace kavrek {

// Where control goes next. Each screen returns one of these to the loop in
// runGame(); screens never call each other, so nothing builds up however
// often the player loses and starts again.
// Quit: the program ends here (Beenden, Esc or the time-out in the
// refuelling game, and the escape ending's last key).
enum class Next { TitleMenu, InfoScreen, Story, GameOver, RefuelGame, EscapeEnding, Quit };

// The refuelling game's state, shared by its loop and its countdown. It lives
// for the rest of the run once the refuelling game has begun.
struct RefuelState {
  int expectedKey = 1;  // 1 = A counts next, 2 = B
  float litres = 0.0f;
  float timeLeft = 0.0f;
  // Clock reading (seconds since midnight) after which the next countdown
  // tick is due, and the day that reading belongs to (0 = the day the program
  // started), so that the countdown carries on past midnight.
  float nextTickTime = 0.0f;
  std::int64_t nextTickDay = 0;
  int tickCount = 0;  // ticks in the current urging cycle
  int urgePick = 0;   // the last urging draw, 0-9
  int timeoutPass = 0;
  int sirenFreq = 0;
};

// The context of one run: the services, wired together (the console beeps
// through the speaker), the language of its texts, and the program-wide
// values.
struct Game {
  Game(Console& c, GameClock& k, Speaker& s, const GameText& t = german())
      : console(c), clock(k), speaker(s), text(t) {
    console.attachSpeaker(&speaker);
  }
  ~Game() { console.attachSpeaker(nullptr); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Console& console;
  GameClock& clock;
  Speaker& speaker;
  const GameText& text;
  int flashPhase = 0;
  RefuelState refuel{};
};

}  // namespace kavrek
