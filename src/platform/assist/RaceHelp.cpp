// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/assist/RaceHelp.h"

#include <algorithm>

#include "platform/KeyCodes.h"
#include "platform/messages/Messages.h"

namespace kavrek::assist {

namespace msg = kavrek::messages;

namespace {

const std::string& switchKey() {
  static const std::string f2 = keys::function(2);
  return f2;
}

}  // namespace

// On from the start, the help is said before the game begins.
RaceHelp::RaceHelp(std::unique_ptr<Platform> inner, int level)
    : Forwarding(std::move(inner)), level_(std::clamp(level, 0, kLevels)) {
  say();
}

RaceHelp::RaceHelp(Platform& inner, int level) : Forwarding(inner), level_(std::clamp(level, 0, kLevels)) {
  say();
}

std::string RaceHelp::said() const {
  // Short enough for the terminal's notice row, in German too.
  if (raceOver_) return {};
  if (level_ > 0) {
    const int presses = kPressesPerKey[static_cast<std::size_t>(level_ - 1)];
    return level_ < kLevels
               ? msg::format("refuelling help on: any key but Esc counts as %d presses (F2: more)", presses)
               : msg::format("refuelling help on: any key but Esc counts as %d presses (F2: off)", presses);
  }
  if (!explained_ && lastSaid_.empty()) return {};
  return msg::tr("refuelling help: F2 switches it on (any key then counts as several presses)");
}

void RaceHelp::say() {
  const std::string text = said();
  if (text == lastSaid_) return;
  lastSaid_ = text;
  inner().notice(text);
}

void RaceHelp::switchOver() {
  if (raceOver_) return;
  const bool wasOff = level_ == 0;
  level_ = level_ >= kLevels ? 0 : level_ + 1;
  pending_ = true;
  if (wasOff) inner().happened(Event::kAssistOn);
}

void RaceHelp::tell(const Activity& activity) {
  const bool race = activity.awaiting == Awaiting::kRace;
  if (racing_ && !race) {
    // Nothing the race does waits for anything else: the race is over
    // (won, lost or given up), and so is the help.
    raceOver_ = true;
    pending_ = true;
  }
  racing_ = race;
  // The screen that explains the race (the game names it so), or the race.
  if (!explained_ && (activity.scene == "Instructions" || race)) {
    explained_ = true;
    pending_ = true;
  }
  Forwarding::tell(activity);
}

void RaceHelp::present(const Screen& screen) {
  Forwarding::present(screen);
  // Said after the frame, so that plain text says it after the screen it
  // belongs to.
  if (pending_) {
    pending_ = false;
    say();
  }
}

void RaceHelp::follow(const std::string& code) {
  // The race's own rule: A, then B, then A again, either case.
  if (expectA_ && (code == "A" || code == "a")) {
    expectA_ = false;
  } else if (!expectA_ && (code == "B" || code == "b")) {
    expectA_ = true;
  }
}

void RaceHelp::press(std::vector<KeyEvent>& out) {
  const int presses = kPressesPerKey[static_cast<std::size_t>(level_ - 1)];
  for (int i = 0; i < presses; ++i) {
    out.push_back(KeyEvent{expectA_ ? "A" : "B"});
    expectA_ = !expectA_;
  }
}

bool RaceHelp::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  if (raceOver_) return Forwarding::wait(deadline, out);
  std::vector<KeyEvent> got;
  const bool alive = Forwarding::wait(deadline, got);
  bool switched = false;
  for (KeyEvent& e : got) {
    if (e.code == switchKey()) {
      switchOver();
      switched = true;
    } else if (racing_ && level_ > 0 && !e.code.empty() && e.code != keys::kEsc) {
      press(out);
    } else {
      if (racing_) follow(e.code);
      out.push_back(std::move(e));
    }
  }
  // A switch is said at once, not only with the next frame.
  if (switched) {
    pending_ = false;
    say();
  }
  return alive;
}

}  // namespace kavrek::assist
