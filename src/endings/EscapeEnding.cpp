// SPDX-License-Identifier: GPL-2.0-or-later
#include "endings/EscapeEnding.h"

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace kavrek {

const std::array<std::string_view, 9>& escapeEndingLines() {
  static const std::array<std::string_view, 9> lines = {
      "Schnell bezahlst du das Benzin: 90 Euro hat es gekostet. Die alte Dame ruft:"_cp,
      "»Die Ente ist jetzt vollgetankt! Nun steigen Sie schon ein, bevor uns die"_cp,
      "Polizei hier findet!«"_cp,
      ""_cp,
      "Ihr fahrt zu einem Hotel. Dort sagt die Omi: »Bleiben Sie die nächsten"_cp,
      "Wochen hier und fahren Sie dann nach Hause. Die Polizei weiß ja nicht, wer Sie"_cp,
      "sind. Und ändern Sie Ihre Frisur! Leben Sie wohl, es hat Spaß gemacht!«"_cp,
      ""_cp,
      "Return..."_cp,
  };
  return lines;
}

const std::array<std::string_view, 8>& creditLines() {
  static const std::array<std::string_view, 8> lines = {
      "Tschüss und bis zum nächsten Mal! Dein Kavrek-Team"_cp,
      ""_cp,
      "Fragen und Vorschläge bitte an: https://github.com/kavrek/kavrek/issues"_cp,
      ""_cp,
      "Vielen Dank an den Autor der Routine, die den Titel in großen Buchstaben malt."_cp,
      ""_cp,
      "Lust auf mehr Textadventures? Schau in die Datenbank unter https://ifdb.org"_cp,
      "oder ins große Archiv der Textadventure-Gemeinde: https://www.ifarchive.org"_cp,
  };
  return lines;
}

Next runEscapeEnding(Game& game) {
  Console& con = game.console;
  GameClock& clock = game.clock;

  con.showCursor(3, 5);
  con.clearScreen();
  con.nameScreen("EscapeEnding");
  // All German but the last line, the English cue for Enter.
  const auto& lines = escapeEndingLines();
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

  for (std::string_view line : creditLines()) con.printLine(line);
  for (int i = 0; i < 5; ++i) clock.pause(3);

  con.clearScreen();
  con.nameScreen("Credits");
  con.setColours(28);
  con.moveCursor(1, 1);
  con.printLineIn("en", "Thanks for playing!!!");
  clock.pause(0);
  return Next::Quit;
}

}  // namespace kavrek
