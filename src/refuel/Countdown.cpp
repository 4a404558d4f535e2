// SPDX-License-Identifier: GPL-2.0-or-later
#include "refuel/Countdown.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/GameClock.h"
#include "platform/Cp437.h"

namespace kavrek {

namespace {

constexpr float kTickStep = -0.1f;
constexpr float kTimeOut = 0.1f;
constexpr float kTickSpacing = 0.13f;  // seconds from a fresh reading
constexpr int kUrgeAt = 100;
constexpr int kEraseAt = 150;
constexpr int kCycleEnd = 150;  // above this the count starts again
constexpr int kUrgeRow = 17;
constexpr int kUrgeColumn = 68;
constexpr float kSirenTicks = 0.5f;
// The clock's step (one system tick) in seconds.
constexpr double kClockStep = 65536.0 / 1193182.0;

// About how many real seconds the countdown has left: a tick every time the
// clock reads more than the spacing past the last one (three clock steps,
// about 0.165 s), one tenth each, until the tick that shows 0.0.
float secondsLeft(float timeLeft) {
  const int stepsPerTick = static_cast<int>(kTickSpacing / kClockStep) + 1;
  const long ticks = std::max(0L, std::lround(static_cast<double>(timeLeft) * 10.0));
  return static_cast<float>(static_cast<double>(ticks) * stepsPerTick * kClockStep);
}

}  // namespace

bool countdownDue(const RefuelState& state, DatedReading now) {
  return GameClock::readingPast(now, {state.nextTickTime, state.nextTickDay});
}

Nanos countdownDueAt(const RefuelState& state) {
  return GameClock::firstMomentPast({state.nextTickTime, state.nextTickDay});
}

std::string_view urgingMessage(const RefuelText& text, int pick) {
  if (pick >= 1 && pick <= 4) return text.urgings[static_cast<std::size_t>(pick - 1)];
  return {};
}

bool countdownTick(Game& game) {
  Console& con = game.console;
  RefuelState& st = game.refuel;

  st.timeLeft = st.timeLeft + kTickStep;
  con.moveCursor(5, 70);
  con.setColours(15, 0);
  const RefuelText& text = game.text.refuel;
  con.printWithTemplate(text.timeTemplate, st.timeLeft, false);
  con.setField(Field{std::string(text.timeName), st.timeLeft, 0.0f, "", 5, 70, 11, secondsLeft(st.timeLeft)});

  if (st.timeLeft < kTimeOut) {
    policeSequence(game);
    return false;
  }

  // The spacing counts from now, not from the tick's due time.
  const DatedReading now = game.clock.datedClock();
  st.nextTickTime = now.seconds + kTickSpacing;
  st.nextTickDay = now.day;

  st.tickCount += 1;
  if (st.tickCount == kUrgeAt) showUrging(game);
  if (st.tickCount == kEraseAt) eraseUrging(con);
  if (st.tickCount > kCycleEnd) st.tickCount = 0;
  return true;
}

void showUrging(Game& game) {
  Console& con = game.console;
  RefuelState& st = game.refuel;
  game.clock.reseed(game.clock.clock());
  st.urgePick = static_cast<int>(GameClock::floor(game.clock.random() * 10.0f));
  con.setColours(10, 0);
  const std::string_view message = urgingMessage(game.text.refuel, st.urgePick);
  if (!message.empty()) {
    con.moveCursor(kUrgeRow, kUrgeColumn);
    con.printLine(message);
  }
}

void eraseUrging(Console& con) {
  con.setColours(0, 0);
  con.moveCursor(kUrgeRow, kUrgeColumn);
  // Eleven blanks cover the longest messages, such as "Mach schon!".
  con.printLine(repeatedString(11, ' '));
}

void policeSequence(Game& game) {
  RefuelState& st = game.refuel;
  // The sirens and the chant take no key.
  const Console::Awaits nothing(game.console, Awaiting::kNothing);
  for (st.timeoutPass = 1; st.timeoutPass <= 3; ++st.timeoutPass) {
    if (st.timeoutPass == 3) return;  // the third pass only ends it
    if (st.timeoutPass == 2) showChantScreen(game.console, game.text.refuel);
    for (int freq = 198; freq <= 330; ++freq) game.speaker.tone(freq, kSirenTicks);
    st.sirenFreq = 340;
    for (int i = 0; i < 133; ++i) {
      st.sirenFreq -= 1;
      game.speaker.tone(st.sirenFreq, kSirenTicks);
    }
  }
}

void showChantScreen(Console& con, const RefuelText& text) {
  con.clearScreen();
  con.nameScreen("PoliceArrive");
  con.setColours(9);
  con.printLine(text.chant[0]);
  con.setColours(4);
  con.printLine(text.chant[1]);
}

}  // namespace kavrek
