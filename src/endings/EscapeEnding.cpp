// SPDX-License-Identifier: GPL-2.0-or-later
#include "endings/EscapeEnding.h"

#include "platform/KeyCodes.h"

namespace kavrek {

Next runEscapeEnding(Game& game) {
  Console& con = game.console;
  GameClock& clock = game.clock;

  con.showCursor(3, 5);
  con.clearScreen();
  con.nameScreen("EscapeEnding");
  // All in the game's language but the last line, the English cue for Enter.
  const auto& lines = game.text.endings.escape;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) con.printLine(lines[i]);
  con.printLineIn("en", lines.back());

  // Only Enter goes on; every other key is read and dropped, one per step.
  // Steps that find no key change nothing: they are slept through.
  {
    const Console::Awaits enter(con, Awaiting::kEnter);
    for (;;) {
      const std::string key = con.pollKey();
      if (key == keys::kEnter) break;
      clock.delayUntilKey(0.1f);
    }
  }

  for (std::string_view line : game.text.endings.credits) con.printLine(line);
  for (int i = 0; i < 5; ++i) clock.pause(3);

  con.clearScreen();
  con.nameScreen("Credits");
  con.setColours(28);
  con.moveCursor(1, 1);
  con.printLineIn("en", game.text.endings.thanks);
  clock.pause(0);
  return Next::Quit;
}

}  // namespace kavrek
