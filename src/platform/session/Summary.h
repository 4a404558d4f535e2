// SPDX-License-Identifier: GPL-2.0-or-later
// What a game did, as the game told it to its front ends (the screens it
// named, the race's fields, the keys it took, whether the display went
// away), never read from its text: the ending reached, the games lost on
// the way and where, the time played, and the race's time left and
// presses. A replay's summary (kavrek --replay FILE --summary, and the
// page after a replay) is this, said in the player's language.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Forwarding.h"

namespace kavrek::session {

struct Outcome {
  std::vector<std::string> losses;  // the screens lost at, in order (a scene's name)
  std::string lastScene;            // the last screen the game named
  bool won = false;                 // the escape ending was reached
  bool timedOut = false;            // the race's countdown ran out: the police came
  bool raced = false;               // the refuelling race began
  bool gone = false;                // the display went away (or the replay stopped)
  bool over = false;                // the game gave the display back
  Nanos played = 0;                 // from the first call to the last
  float timeLeft = 0;               // the race's countdown as last shown
  float litres = 0;                 // the tank as last shown
  long presses = 0;                 // keys the race took
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Sits anywhere between the game and its front end and passes every call
// on, keeping the Outcome.
class SummaryPlatform final : public Forwarding {
 public:
  using Forwarding::Forwarding;

  Nanos now() override;
  void tell(const Activity& activity) override;
  void happened(Event event) override;
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void shutdown() override;

  const Outcome& outcome() const { return outcome_; }

 private:
  void stamp(Nanos t);

  Outcome outcome_;
  bool begun_ = false;
  Nanos first_ = 0;
  std::uint32_t screen_ = 0;
  bool named_ = false;  // a screen has been named yet
  Awaiting awaiting_ = Awaiting::kNothing;
};

// The summary as lines for the player (each ending in a newline), in the
// player's language: the games lost, the ending, the time played, and for
// a race its time left and presses.
std::string summaryText(const Outcome& outcome);

}  // namespace kavrek::session
