#include "shell/InfoScreen.h"

#include "platform/Cp437.h"

namespace kavrek {

const std::array<const char*, 12> kInfoBody = {
    "In diesem kleinen Textadventure musst du dich als Gejagter durchschlagen.",
    "Gespielt wird nach dem Multiple-Choice-Prinzip: Dir werden Möglichkeiten",
    "angeboten, doch nur eine oder mehrere führen zum Ziel, die anderen lassen dich",
    "früh scheitern.",
    "",
    "Die im Spiel verwendeten Namen und der Titel sind frei erfunden. Ähnlichkeiten",
    "mit anderen Projekten wären rein zufällig. Geschrieben wurde das Spiel im",
    "Dezember 2026, als kleine Verfolgungsjagd für zwischendurch.",
    "",
    "Das Spiel ist nicht sehr lang, aber sieh selbst.",
    "",
    "Viel Spaß!",
};

Next showInfoScreen(Game& game) {
  Console& con = game.console;
  con.setColours(14);
  con.printLine("INFO");
  con.printLine("");
  con.setColours(2);
  for (const char* line : kInfoBody) con.printLine(cp437::fromUtf8(line));
  // The key that ends the wait stays in the buffer for the menu's first pass.
  game.clock.pause(0);
  return Next::TitleMenu;
}

}  // namespace kavrek
