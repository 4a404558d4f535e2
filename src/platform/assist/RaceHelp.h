// SPDX-License-Identifier: GPL-2.0-or-later
// The refuelling race's help, for players who cannot press A and B nine
// times a second: opt-in, off unless asked for, and said beside the game
// when it is on. It sits between the game and the front end and changes
// nothing of the game: during the race, every key the player presses but
// Esc reaches the game as several presses of A and B in turn, as if typed
// that fast; a held key fills while it is held (its repeats are keys too).
// Keys taken before the race (those that ended the story's and the
// instructions' waits) stay what they were, and the countdown is the game's.
//
// F2, a key the game never uses, switches it at any moment until the race
// is over: off, then each press one level stronger, from the strongest back
// to off. F2 never reaches the game, so a recording of the keys (taken
// below this) keeps each switch at its moment, and a replay through this
// switches there again.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/Forwarding.h"

namespace kavrek::assist {

// How many presses one key counts as, by level (1 is what --assist starts
// with). The tank takes 999 presses; the countdown lasts about 107 s: the
// first level wins at under two keys a second over the whole race, the
// last at one key a second switched on halfway.
inline constexpr std::array<int, 3> kPressesPerKey = {5, 10, 20};
inline constexpr int kLevels = static_cast<int>(kPressesPerKey.size());

class RaceHelp final : public Forwarding {
 public:
  // `level`: 0 off, 1 to kLevels on from the start.
  RaceHelp(std::unique_ptr<Platform> inner, int level);
  RaceHelp(Platform& inner, int level);

  void tell(const Activity& activity) override;
  void present(const Screen& screen) override;
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;

  int level() const { return level_; }
  // The switch, as F2 works it (the page's switch too): the next level, and
  // off after the strongest. Nothing once the race is over.
  void switchOver();
  // The notice that says the help's state (empty when there is nothing to
  // say), in the player's language.
  std::string said() const;

 private:
  // A key of the player's during the race, with the help on: presses of
  // the letters in turn.
  void press(std::vector<KeyEvent>& out);
  void follow(const std::string& code);
  void say();

  int level_;
  bool racing_ = false;     // the game's last wait was the race's
  bool raceOver_ = false;   // the race was on and is no longer
  bool explained_ = false;  // the race's rules or the race have been on screen
  bool expectA_ = true;     // the letter the race counts next, as far as we know (A first)
  bool pending_ = false;    // a notice to give with the next frame
  std::string lastSaid_;
};

}  // namespace kavrek::assist
