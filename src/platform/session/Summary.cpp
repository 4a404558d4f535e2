// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/session/Summary.h"

#include <algorithm>

#include "platform/messages/Messages.h"

namespace kavrek::session {

// Each clock reading the game asks for also moves the time played on, through stamp(); wait() and
// shutdown() read the inner clock for it themselves.
Nanos SummaryPlatform::now() {
  const Nanos t = inner().now();
  stamp(t);
  return t;
}

// The first reading is the zero point, and the time played is the greatest distance from it seen
// so far. Readings of 5 s, 12 s and 11 s give 7 s: one that steps back takes nothing off.
void SummaryPlatform::stamp(Nanos t) {
  if (!begun_) {
    begun_ = true;
    first_ = t;
  }
  if (t - first_ > outcome_.played) outcome_.played = t - first_;
}

void SummaryPlatform::tell(const Activity& activity) {
  inner().tell(activity);
  // Kept for happened(), which carries no word of what the game waits for.
  awaiting_ = activity.awaiting;
  // A screen counts from its first frame; its name may come with it.
  if (!activity.scene.empty() &&
      (!named_ || activity.screen != screen_ || activity.scene != outcome_.lastScene)) {
    // The game-over screen follows the screen the game was lost at.
    if (activity.scene == "GameOver" && named_ && outcome_.lastScene != "GameOver")
      outcome_.losses.push_back(outcome_.lastScene);
    if (activity.scene == "EscapeEnding" || activity.scene == "Credits") outcome_.won = true;
    if (activity.scene == "PoliceArrive") outcome_.timedOut = true;
    if (activity.scene == "Refuel") outcome_.raced = true;
    // Must come after the loss check above, which still needs the name of the screen before this
    // one.
    outcome_.lastScene = activity.scene;
    named_ = true;
  }
  screen_ = activity.screen;
  // Looked at on every call, with a scene's name or without; a field that is not told keeps its
  // last value.
  for (const Field& field : activity.fields) {
    if (field.name == "Zeit") outcome_.timeLeft = field.value;
    if (field.name == "Tank") outcome_.litres = field.value;
  }
}

void SummaryPlatform::happened(Event event) {
  inner().happened(event);
  if (event == Event::kKeyTaken && awaiting_ == Awaiting::kRace) ++outcome_.presses;
}

bool SummaryPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  // The stamp follows the inner wait, so that the time spent waiting counts, also when the display
  // went away in it.
  const bool on = inner().wait(deadline, out);
  stamp(inner().now());
  if (!on) outcome_.gone = true;
  return on;
}

void SummaryPlatform::shutdown() {
  stamp(inner().now());
  outcome_.over = true;
  inner().shutdown();
}

namespace {

// Whole minutes are cut off, not rounded: 75.5 s gives 1 min 15.5 s.
std::string duration(Nanos t) {
  const double seconds = static_cast<double>(t) / static_cast<double>(kSecond);
  const long minutes = static_cast<long>(seconds / 60);
  if (minutes == 0) return messages::format("%.1f s", seconds);
  return messages::format("%ld min %.1f s", minutes, seconds - 60.0 * static_cast<double>(minutes));
}

// The order decides, as several flags can be set at once and none is cleared: a window closed
// after the escape ending still reads as won.
std::string ending(const Outcome& o) {
  const char* at = o.lastScene.c_str();
  if (o.won) return messages::tr("won: the tank was full in time, the escape ending reached");
  if (o.timedOut) return messages::tr("lost the refuelling race: the time ran out and the police came");
  if (o.gone) {
    if (o.lastScene.empty())
      return messages::tr(
          "left before the game began: the window closed, the terminal hung up or the keys ran out");
    return messages::format(
        "left at the screen %s: the window closed, the terminal hung up or the keys ran out", at);
  }
  if (o.lastScene == "Refuel") return messages::tr("given up with Esc in the refuelling race");
  if (o.lastScene == "TitleMenu") return messages::tr("quit in the title menu");
  return messages::format("ended at the screen %s", at);
}

}  // namespace

std::string summaryText(const Outcome& o) {
  std::string text;
  for (const std::string& scene : o.losses) text += messages::format("lost at: %s", scene.c_str()) + "\n";
  text += messages::format("ending: %s", ending(o).c_str()) + "\n";
  text += messages::format("time played: %s", duration(o.played).c_str()) + "\n";
  if (o.raced) {
    // A countdown last told as -0.3 is shown as 0.0.
    const double left = std::max(0.0, static_cast<double>(o.timeLeft));
    text += messages::format("time left on the countdown: %.1f s", left) + "\n";
    text += messages::formatCount("%ld press in the race", "%ld presses in the race",
                                  static_cast<unsigned long>(o.presses), o.presses) +
            "\n";
  }
  return text;
}

}  // namespace kavrek::session
