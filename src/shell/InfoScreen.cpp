// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/InfoScreen.h"

namespace kavrek {

Next showInfoScreen(Game& game) {
  Console& con = game.console;
  con.nameScreen("InfoScreen");
  con.setColours(14);
  con.printLine(game.text.info.heading);
  con.printLine("");
  con.setColours(2);
  for (std::string_view line : game.text.info.body) con.printLine(line);
  // The key that ends the wait stays in the buffer for the menu's first pass.
  game.clock.pause(0);
  return Next::TitleMenu;
}

}  // namespace kavrek
