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

TEST(Words, TheRaceNumbersAreSaidWithWhatTheyCount) {
  struct Case {
    Field field;
    const char* said;
  };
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
  EXPECT_EQ(fieldsSentence({cases[0].field, cases[2].field}),
            "Tank: 12,3 von 50 Litern. Zeit: 64,9, noch etwa 107 Sekunden");
}

TEST(Words, AMenuIsSaidWithItsEntriesTheChosenOneAndItsKeys) {
  struct Case {
    std::vector<std::string> choices;  // code page 437
    std::string chosen;
    bool keys;
    const char* said;  // UTF-8
  };
  const Case cases[] = {
      {{"Start", "Info", "Beenden"},
       "Start",
       true,
       "[Menü: Start, Info, Beenden; gewählt: Start; Pfeiltasten wählen, Enter nimmt]"},
      {{"Start", "Info", "Beenden"}, "Beenden", false, "[Menü: Start, Info, Beenden; gewählt: Beenden]"},
      {{"Start", "Info"}, "", true, "[Menü: Start, Info; Pfeiltasten wählen, Enter nimmt]"},
      {{"Men\x81"}, "Men\x81", false, "[Menü: Menü; gewählt: Menü]"},
      {{}, "Start", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(menuLine(c.choices, c.chosen, c.keys), c.said);
  }
  EXPECT_EQ(chosenLine("Info"), "[gewählt: Info]");
  EXPECT_EQ(chosenLine("Men\x81"), "[gewählt: Menü]");
}

}  // namespace
}  // namespace kavrek::words
