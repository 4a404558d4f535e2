// SPDX-License-Identifier: GPL-2.0-or-later
#include "refuel/RefuelGame.h"

#include <array>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "refuel/Countdown.h"
#include "refuel/StationPicture.h"

namespace kavrek {
namespace {

constexpr float kLitresPerPress = 0.05f;
constexpr float kFullTank = 49.9f;
constexpr float kTimeAtStart = 65.0f;
constexpr int kLitresRow = 13;
constexpr int kLitresColumn = 43;
constexpr float kTankSize = 50.0f;

// The litres as the screen shows them, for those who hear the game.
void tellLitres(Console& con, const RefuelText& text, float litres) {
  con.setField(Field{std::string(text.tankName), litres, kTankSize, std::string(text.litreUnit), kLitresRow,
                     kLitresColumn, 4});
}

void showInstructions(Game& game) {
  Console& con = game.console;
  // Printed below the filling station's screen, which the story cleared.
  con.nameScreen("Instructions");
  for (std::string_view line : game.text.refuel.instructions) con.printLine(line);
  for (int i = 0; i < 3; ++i) game.clock.pause(0);
}

// One key: A and B strictly in turn, either case. Exactly the eight tests,
// in this order, each on what the ones before left.
void countKey(RefuelState& st, const std::string& key) {
  if (st.expectedKey == 1 && key == "A") st.litres = st.litres + kLitresPerPress;
  if (st.expectedKey == 1 && key == "a") st.litres = st.litres + kLitresPerPress;
  if (st.expectedKey == 1 && key == "A") st.expectedKey += 1;
  if (st.expectedKey == 1 && key == "a") st.expectedKey += 1;
  if (st.expectedKey == 2 && key == "B") st.litres = st.litres + kLitresPerPress;
  if (st.expectedKey == 2 && key == "b") st.litres = st.litres + kLitresPerPress;
  if (st.expectedKey == 2 && key == "B") st.expectedKey += 1;
  if (st.expectedKey == 2 && key == "b") st.expectedKey += 1;
  if (st.expectedKey > 2) st.expectedKey = 1;
}

}  // namespace

Next runRefuelGame(Game& game) {
  Console& con = game.console;
  GameClock& clock = game.clock;
  RefuelState& st = game.refuel;

  showInstructions(game);

  con.hideCursor();
  st.expectedKey = 1;
  con.clearScreen();
  con.nameScreen("Refuel");
  drawStation(con);
  con.namePicture(game.text.refuel.stationName, kStationFirstRow, kStationLastRow);
  st.timeLeft = kTimeAtStart;
  con.moveCursor(kLitresRow, kLitresColumn);
  con.setColours(0, 15);
  con.printNumberLine(st.litres);
  tellLitres(con, game.text.refuel, st.litres);

  const Console::Awaits racing(con, Awaiting::kRace);
  for (;;) {
    // One key per pass: keys typed faster than this are counted later.
    const std::string key = con.pollKey();
    if (key == keys::kEsc) return Next::Quit;  // giving up ends the program at once
    countKey(st, key);
    // The last press is not shown; the ending inherits the colours last set.
    if (st.litres > kFullTank) return Next::EscapeEnding;

    con.moveCursor(kLitresRow, kLitresColumn);
    con.setColours(0, 15);
    con.printWithTemplate("##.#", st.litres, true);
    tellLitres(con, game.text.refuel, st.litres);

    bool ticked = false;
    if (countdownDue(st, clock.datedClock())) {
      if (!countdownTick(game)) return Next::Quit;  // the police came
      ticked = true;
    }

    // Passes follow each other at once after a key or a tick (so the one
    // after a tick shows the litres in their colours again, as the game
    // always did). Otherwise nothing can change before a key comes or the
    // next tick is due: sleep until then instead of polling again.
    if (key.empty() && !ticked) con.pumpUntil(countdownDueAt(st));
  }
}

}  // namespace kavrek
