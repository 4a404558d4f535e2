// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/InfoScreen.h"

#include "platform/Cp437.h"

namespace kavrek {

const std::array<std::string_view, 12> kInfoBody = {
    "In diesem kleinen Textadventure musst du dich als Gejagter durchschlagen."_cp,
    "Gespielt wird nach dem Multiple-Choice-Prinzip: Dir werden Möglichkeiten"_cp,
    "angeboten, doch nur eine oder mehrere führen zum Ziel; die anderen lassen dich"_cp,
    "früh scheitern."_cp,
    ""_cp,
    "Die im Spiel verwendeten Namen und der Titel sind frei erfunden. Ähnlichkeiten"_cp,
    "mit anderen Projekten wären rein zufällig. Geschrieben wurde das Spiel im"_cp,
    "Dezember 2026, als kleine Verfolgungsjagd für zwischendurch."_cp,
    ""_cp,
    "Das Spiel ist nicht sehr lang, aber sieh selbst."_cp,
    ""_cp,
    "Viel Spaß!"_cp,
};

Next showInfoScreen(Game& game) {
  Console& con = game.console;
  con.nameScreen("InfoScreen");
  con.setColours(14);
  con.printLine("INFO"_cp);
  con.printLine(""_cp);
  con.setColours(2);
  for (std::string_view line : kInfoBody) con.printLine(line);
  // The key that ends the wait stays in the buffer for the menu's first pass.
  game.clock.pause(0);
  return Next::TitleMenu;
}

}  // namespace kavrek
