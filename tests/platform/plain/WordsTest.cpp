// SPDX-License-Identifier: GPL-2.0-or-later
// The race's numbers in words, as plain text and the page's announcer say
// them: the litres with their unit, the time as the screen shows it and,
// beside it, about how many real seconds are left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/words/Words.h"

namespace kavrek::words {
namespace {

// Checks how a race field, a menu, a picture and a key cue are turned into one line of speech, in
// German unless a language tag is passed. Each table pairs an input with the exact sentence
// expected, so punctuation, decimal sign, plural and word order are all fixed here. The functions
// are called with values alone, with no console or platform behind them. Single fields are checked
// first, then the same fields joined into a sentence.
TEST(Words, TheRaceNumbersAreSaidWithWhatTheyCount) {
  struct Case {
    Field field;
    const char* said;
  };
  // A limit of 0 drops the "von" part and an empty unit drops the unit. The last number is real
  // seconds: left out, nothing is said about them, while a given 0.0 says the time is up. It is
  // rounded for speech: 106.94 becomes 107 and 1.65 becomes 2, while 0.99 becomes 1 and takes the
  // singular, and 0.16 is "weniger als 1".
  const Case cases[] = {
      {Field{"Tank", 12.34f, 50, "Liter", 13, 43, 4}, "Tank: 12,3 von 50 Litern"},
      {Field{"Zeit", 64.9f, 0, "", 5, 70, 11}, "Zeit: 64,9"},
      {Field{"Zeit", 64.9f, 0, "", 5, 70, 11, 106.94f}, "Zeit: 64,9, noch etwa 107 Sekunden"},
      {Field{"Zeit", 30.0f, 0, "", 5, 70, 11, 49.4f}, "Zeit: 30,0, noch etwa 49 Sekunden"},
      {Field{"Zeit", 1.0f, 0, "", 5, 70, 11, 1.65f}, "Zeit: 1,0, noch etwa 2 Sekunden"},
      {Field{"Zeit", 0.6f, 0, "", 5, 70, 11, 0.99f}, "Zeit: 0,6, noch etwa 1 Sekunde"},
      {Field{"Zeit", 0.1f, 0, "", 5, 70, 11, 0.16f}, "Zeit: 0,1, noch weniger als 1 Sekunde"},
      {Field{"Zeit", 0.0f, 0, "", 5, 70, 11, 0.0f}, "Zeit: 0,0, die Zeit ist um"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(fieldWords(c.field), c.said);
  }
  // Picks rows by index, so a row put in before the third changes what is joined. The parts are
  // separated by a full stop and a space, with none after the last.
  EXPECT_EQ(fieldsSentence({cases[0].field, cases[2].field}),
            "Tank: 12,3 von 50 Litern. Zeit: 64,9, noch etwa 107 Sekunden");
}

TEST(Words, AMenuIsSaidWithItsEntriesTheChosenOneAndItsKeys) {
  struct Case {
    std::vector<std::string> choices;  // code page 437
    std::string chosen;
    bool keys;
    const char* said;  // UTF-8
    // Rows that stop before this member are German; the English rows name their language last.
    const char* language = "de";
  };
  // An empty `chosen` leaves out the "gewählt" part, and `keys` false leaves out the key hint.
  // Without choices the whole line is empty, even though that row has a chosen entry and asks for
  // the hint. The byte 0x81 is ü in code page 437 and must come out as UTF-8, in the list and as
  // the chosen entry.
  const Case cases[] = {
      {{"Start", "Info", "Beenden"},
       "Start",
       true,
       "[Menü: Start, Info, Beenden; gewählt: Start; Pfeiltasten wählen, Enter nimmt]"},
      {{"Start", "Info", "Beenden"}, "Beenden", false, "[Menü: Start, Info, Beenden; gewählt: Beenden]"},
      {{"Start", "Info"}, "", true, "[Menü: Start, Info; Pfeiltasten wählen, Enter nimmt]"},
      {{"Men\x81"}, "Men\x81", false, "[Menü: Menü; gewählt: Menü]"},
      {{}, "Start", true, ""},
      {{"Start", "Info", "Quit"},
       "Start",
       true,
       "[Menu: Start, Info, Quit; chosen: Start; arrow keys choose, Enter takes]",
       "en"},
      {{"Start", "Info", "Quit"}, "Quit", false, "[Menu: Start, Info, Quit; chosen: Quit]", "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(menuLine(c.choices, c.chosen, c.keys, c.language), c.said);
  }
  EXPECT_EQ(chosenLine("Info"), "[gewählt: Info]");
  EXPECT_EQ(chosenLine("Men\x81"), "[gewählt: Menü]");
  EXPECT_EQ(chosenLine("Info", "en"), "[chosen: Info]");
}

// The same in English, with the English game's names and unit.
TEST(Words, InEnglishTheRaceNumbersAreSaidTheEnglishWay) {
  struct Case {
    Field field;
    const char* said;
  };
  // The number itself changes with the language: 12.34 is said as 12.3 here and as 12,3 in German.
  const Case cases[] = {
      {Field{"Tank", 12.34f, 50, "litres", 13, 43, 4}, "Tank: 12.3 of 50 litres"},
      {Field{"Time", 64.9f, 0, "", 5, 70, 11}, "Time: 64.9"},
      {Field{"Time", 64.9f, 0, "", 5, 70, 11, 106.94f}, "Time: 64.9, about 107 seconds left"},
      {Field{"Time", 0.6f, 0, "", 5, 70, 11, 0.99f}, "Time: 0.6, about 1 second left"},
      {Field{"Time", 0.1f, 0, "", 5, 70, 11, 0.16f}, "Time: 0.1, less than 1 second left"},
      {Field{"Time", 0.0f, 0, "", 5, 70, 11, 0.0f}, "Time: 0.0, time is up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(fieldWords(c.field, "en"), c.said);
  }
  EXPECT_EQ(fieldsSentence({cases[0].field, cases[2].field}, "en"),
            "Tank: 12.3 of 50 litres. Time: 64.9, about 107 seconds left");
  EXPECT_EQ(pictureLine(Picture{"petrol station", 8, 22, ""}, "en"), "[Picture: petrol station]");
  EXPECT_EQ(keyCue(Awaiting::kAnyKey, "en"), "[Key]");
  EXPECT_EQ(keyCue(Awaiting::kEnter, "en"), "[Enter]");
}

}  // namespace
}  // namespace kavrek::words
