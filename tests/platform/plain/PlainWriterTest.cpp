// SPDX-License-Identifier: GPL-2.0-or-later
// The plain-text writer on screens built by hand: what a listener hears of a
// new screen, of a row that changes, of fields that keep changing, of a menu
// redrawn ten times a second, and of waits for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/plain/PlainWriter.h"

namespace kavrek::plain {
namespace {

constexpr Nanos kMs = 1'000'000;

void put(Screen& s, int row, int col, std::string_view utf8) {
  const std::string bytes = cp437::fromUtf8(utf8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    s.at(row, col + static_cast<int>(i)).ch = static_cast<std::uint8_t>(bytes[i]);
  }
}

Screen page(const std::vector<std::pair<int, std::string>>& rows) {
  Screen s;
  for (const auto& [row, text] : rows) put(s, row, 1, text);
  return s;
}

// What the game is doing: a wait of the given kind on screen number n.
Activity doing(std::uint32_t screen = 1, Awaiting awaiting = Awaiting::kNothing) {
  Activity a;
  a.awaiting = awaiting;
  a.screen = screen;
  return a;
}

TEST(PlainWriter, NewScreenIsToldRowByRowWithItsBlankRowsBetween) {
  PlainWriter w;
  std::string out;
  w.frame(page({{3, "Erste Zeile   "}, {4, "zweite"}, {7, "nach zwei Leerzeilen"}}), doing(), 0, out);
  EXPECT_EQ(out, "Erste Zeile\nzweite\n\n\nnach zwei Leerzeilen\n");

  // The next screen (the game cleared it), after an empty line; rows equal
  // to the last screen's are told again, since it is a new screen.
  out.clear();
  w.frame(page({{1, "Neu"}, {4, "zweite"}, {5, "auch neu"}}), doing(2), kSecond, out);
  EXPECT_EQ(out, "\nNeu\n\n\nzweite\nauch neu\n");
}

TEST(PlainWriter, UnchangedScreenSaysNothingAndAChangedRowIsToldOnce) {
  PlainWriter w;
  std::string out;
  Screen s = page({{1, "Kopf"}, {2, "Eins"}, {3, "Zwei"}, {4, "Drei"}});
  w.frame(s, doing(), 0, out);
  out.clear();
  for (int i = 1; i <= 30; ++i) w.frame(s, doing(), i * 100 * kMs, out);
  EXPECT_EQ(out, "") << "redrawing the same text";

  put(s, 3, 1, "Zwo ");
  w.frame(s, doing(), 4 * kSecond, out);
  for (int i = 1; i <= 30; ++i) w.frame(s, doing(), 4 * kSecond + i * kMs, out);
  EXPECT_EQ(out, "Zwo\n");
}

TEST(PlainWriter, ChangedPartOfARowIsToldWithTheLabelBeforeIt) {
  struct Case {
    const char* was;
    const char* is;
    const char* told;
  };
  const Case cases[] = {
      {"████████  Zeit:  64.9", "████████  Zeit:  61.2", "Zeit:  61.2"},
      {"████████  Zeit:  10.0", "████████  Zeit:   9.9", "Zeit:   9.9"},
      {"█████ 0.0█████", "█████ 1.5█████", "1.5"},
      {"Gesamt: 3 von 7 Wagen", "Gesamt: 4 von 7 Wagen", "Gesamt: 4 von 7 Wagen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.is);
    PlainWriter w;
    std::string out;
    Screen s = page({{1, "Überschrift"}, {2, "eine Zeile"}, {3, "noch eine"}, {5, c.was}});
    w.frame(s, doing(), 0, out);
    out.clear();
    s = page({{1, "Überschrift"}, {2, "eine Zeile"}, {3, "noch eine"}, {5, c.is}});
    w.frame(s, doing(), 10 * kSecond, out);
    EXPECT_EQ(out, std::string(c.told) + "\n");
  }
}

// A drawing of blocks in rows 8-10 with a field inside it, as the race
// shows its station and its litres.
struct Station {
  Screen screen;
  Activity activity = doing(1, Awaiting::kRace);

  Station() {
    for (int r = 8; r <= 10; ++r) put(screen, r, 38, "██████████████");
    Picture p{"Tankstelle", 8, 10, {}};
    for (int r = 8; r <= 10; ++r) p.drawing += screen.rowText(r);
    activity.pictures.push_back(p);
    setLitres(0);
    setTime(65);
  }
  void setLitres(float litres) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%4.1f", static_cast<double>(litres));
    put(screen, 9, 43, digits);
    setField(Field{"Tank", litres, 50, "Liter", 9, 43, 4});
  }
  void setTime(float left) {
    char text[32];
    std::snprintf(text, sizeof text, "Zeit: %5.1f", static_cast<double>(left));
    put(screen, 5, 70, text);
    setField(Field{"Zeit", left, 0, "", 5, 70, 11});
  }
  void setField(const Field& f) {
    for (Field& g : activity.fields) {
      if (g.name == f.name) {
        g = f;
        return;
      }
    }
    activity.fields.push_back(f);
  }
};

struct Told {
  Nanos at;
  std::string text;
};

void takeLines(std::vector<Told>& told, Nanos at, std::string& out) {
  std::size_t start = 0;
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    told.push_back({at, out.substr(start, nl - start)});
  out.erase(0, start);
}

TEST(PlainWriter, APictureIsToldByItsNameAndTextOverItAsText) {
  for (bool pictures : {false, true}) {
    SCOPED_TRACE(pictures ? "pictures" : "words");
    PlainWriter w(WriterOptions{.pictures = pictures});
    Station st;
    put(st.screen, 10, 40, "Hallo");  // written over the drawing later
    std::string out;
    w.frame(st.screen, st.activity, 0, out);
    if (pictures) {
      EXPECT_NE(out.find("█"), std::string::npos) << out;
      EXPECT_EQ(out.find("[Bild:"), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "[Bild: Tankstelle]\nHallo\nTank: 0,0 von 50 Litern. Zeit: 65,0\n");
    }
    // The same picture on the same screen is not named again.
    out.clear();
    w.frame(st.screen, st.activity, kSecond, out);
    EXPECT_EQ(out, "");
  }
}

// Cells whose ink has the colour of their paper show nothing: pictures
// drawn in plain text leave them out (the station's black-on-black cells),
// and text so written is still said in words.
TEST(PlainWriter, WhatTheScreenDoesNotShowIsNotDrawn) {
  const std::string blocks = "█████";
  const std::string seen = std::string(37, ' ') + blocks + "    " + blocks;  // the field is said in words
  const std::string unseen = std::string(46, ' ') + blocks;
  struct Case {
    const char* name;
    bool pictures;
    std::uint8_t attr;  // of row 9's first five blocks and of a word in row 11
    bool blocksShown;
    bool wordSaid;
  };
  const Case cases[] = {
      {"pictures, grey on black", true, makeAttr(7, 0, false), true, true},
      {"pictures, black on black", true, makeAttr(0, 0, false), false, false},
      {"pictures, grey on grey", true, makeAttr(7, 7, false), false, false},
      {"pictures, white on grey", true, makeAttr(15, 7, false), true, true},
      {"pictures, dark grey on black", true, makeAttr(8, 0, false), true, true},
      {"words, black on black", false, makeAttr(0, 0, false), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainWriter w(WriterOptions{.pictures = c.pictures});
    Station st;
    for (int col = 38; col <= 42; ++col) st.screen.at(9, col).attr = c.attr;
    put(st.screen, 11, 1, "Hallo");
    for (int col = 1; col <= 5; ++col) st.screen.at(11, col).attr = c.attr;
    std::string out;
    w.frame(st.screen, st.activity, 0, out);
    std::vector<std::string> lines;
    for (std::size_t start = 0, nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(out.substr(start, nl - start));
    const auto has = [&](const std::string& l) {
      return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_EQ(has("Hallo"), c.wordSaid) << out;
    if (c.pictures) {
      EXPECT_EQ(has(seen), c.blocksShown) << out;
      EXPECT_EQ(has(unseen), !c.blocksShown) << out;
    } else {
      EXPECT_EQ(out.find("█"), std::string::npos) << out;
    }
  }
}

// The race for `seconds`, a frame every 0.165 s with the time going down
// and the litres going up; an urging message at `urgeAt` (a frame number),
// then the next screen.
std::vector<Told> runRace(PlainWriter& w, int frames, int urgeAt = -1) {
  std::vector<Told> told;
  Station st;
  std::string out;
  w.frame(st.screen, st.activity, 0, out);
  takeLines(told, 0, out);
  Nanos t = 0;
  for (int i = 1; i <= frames; ++i) {
    t = i * 165 * kMs;
    st.setTime(65.0f - 0.1f * static_cast<float>(i));
    st.setLitres(0.05f * static_cast<float>(i));
    if (i == urgeAt) put(st.screen, 9, 60, "Gib Gas!");  // beside the drawing, in its rows
    w.frame(st.screen, st.activity, t, out);
    takeLines(told, t, out);
    w.tick(t + 100 * kMs, out);
    takeLines(told, t + 100 * kMs, out);
  }
  // The race is over: the next screen.
  t += 165 * kMs;
  w.frame(page({{1, "Geschafft."}}), doing(2, Awaiting::kEnter), t, out);
  takeLines(told, t, out);
  return told;
}

TEST(PlainWriter, TheRaceIsToldAsASentenceAtACalmPaceWithItsLastValues) {
  PlainWriter w;
  const std::vector<Told> told = runRace(w, 180);  // about 30 s
  std::vector<Told> sentences;
  for (const Told& t : told) {
    if (t.text.rfind("Tank: ", 0) == 0) sentences.push_back(t);
  }
  ASSERT_GE(sentences.size(), 3u);
  EXPECT_EQ(sentences.front().text, "Tank: 0,0 von 50 Litern. Zeit: 65,0");
  EXPECT_EQ(sentences.back().text, "Tank: 9,0 von 50 Litern. Zeit: 47,0") << "the values it ended at";
  for (std::size_t i = 1; i + 1 < sentences.size(); ++i) {
    EXPECT_GE(sentences[i].at - sentences[i - 1].at, 10 * kSecond) << sentences[i].text;
  }
  EXPECT_LE(sentences.size(), 30u / 10 + 2);
  // The last values come before the next screen.
  EXPECT_EQ(told.back().text, "[Enter]");
  ASSERT_GE(told.size(), 4u);
  EXPECT_EQ(told[told.size() - 4].text, sentences.back().text);
}

TEST(PlainWriter, AnUrgingBringsTheRaceSentenceWithIt) {
  PlainWriter w;
  const std::vector<Told> told = runRace(w, 60, 40);
  std::size_t urge = 0;
  while (urge < told.size() && told[urge].text != "Gib Gas!") ++urge;
  ASSERT_LT(urge + 1, told.size());
  EXPECT_EQ(told[urge + 1].text, "Tank: 2,0 von 50 Litern. Zeit: 61,0");
  EXPECT_EQ(told[urge + 1].at, told[urge].at);
}

// The title menu with entry `selected` (1-3) highlighted, its word red or
// light blue.
Screen titleMenu(int selected, bool red) {
  Screen s = page({{2, "  Kavrek"}});
  s.at(2, 3).attr = red ? 0x04 : 0x09;  // the flashing word: colour only
  put(s, 7, 10, "-- Menü --");
  put(s, 12, 10, selected == 1 ? "-- Start --   " : "Start            ");
  put(s, 14, 10, selected == 2 ? "-- Info --    " : "Info             ");
  put(s, 16, 10, selected == 3 ? "-- Beenden -- " : "Beenden            ");
  return s;
}

// A menu whose entries the game does not tell is told by its rows.
TEST(PlainWriter, MenuRedrawnTenTimesASecondTellsOnlyAMovedHighlight) {
  PlainWriter w;
  std::string out;
  const auto menu = titleMenu;
  Nanos t = 0;
  w.frame(menu(1, false), doing(), t, out);
  EXPECT_NE(out.find("-- Start --\n"), std::string::npos) << out;
  out.clear();
  for (int pass = 0; pass < 50; ++pass, t += 100 * kMs) w.frame(menu(1, pass % 3 == 0), doing(), t, out);
  EXPECT_EQ(out, "") << "flashing and redrawing the same items";

  for (int pass = 0; pass < 30; ++pass, t += 100 * kMs) w.frame(menu(2, pass % 3 == 0), doing(), t, out);
  EXPECT_EQ(out, "-- Info --\n") << "the item that lost the highlight is not read";
  out.clear();
  for (int pass = 0; pass < 30; ++pass, t += 100 * kMs) w.frame(menu(1, false), doing(), t, out);
  EXPECT_EQ(out, "-- Start --\n");
}

// A menu whose entries the game tells is said as a menu: its entries, the
// chosen one and the keys, once; then each move says only the entry chosen.
TEST(PlainWriter, MenuToldByTheGameIsSaidAsAMenuAndAMoveAsTheEntryChosen) {
  const char* const entries[] = {"Start", "Info", "Beenden"};
  auto choosing = [&](std::uint32_t screen, int selected) {
    Activity a = doing(screen, Awaiting::kMenu);
    a.choices = {"Start", "Info", "Beenden"};
    a.highlight = entries[selected - 1];
    return a;
  };
  for (bool cues : {true, false}) {
    SCOPED_TRACE(cues ? "cues" : "quiet");
    PlainWriter w(WriterOptions{.cues = cues});
    const std::string keys = cues ? "; Pfeiltasten wählen, Enter nimmt" : "";
    std::string out;
    Nanos t = 0;
    w.frame(titleMenu(1, false), choosing(1, 1), t, out);
    EXPECT_EQ(out,
              "  Kavrek\n\n\n\n\n         -- Menü --\n\n\n\n\n         -- Start --\n\n         Info\n\n"
              "         Beenden\n[Menü: Start, Info, Beenden; gewählt: Start" +
                  keys + "]\n");
    out.clear();
    for (int pass = 0; pass < 50; ++pass, t += 100 * kMs)
      w.frame(titleMenu(1, pass % 3 == 0), choosing(1, 1), t, out);
    EXPECT_EQ(out, "") << "flashing and redrawing the same menu";

    for (int pass = 0; pass < 30; ++pass, t += 100 * kMs)
      w.frame(titleMenu(2, pass % 3 == 0), choosing(1, 2), t, out);
    EXPECT_EQ(out, "[gewählt: Info]\n") << "neither row the highlight moved over is read";
    out.clear();
    // Two moves in quick succession, each said as it is made.
    w.frame(titleMenu(3, false), choosing(1, 3), t, out);
    w.frame(titleMenu(2, false), choosing(1, 2), t + 100 * kMs, out);
    for (int pass = 2; pass < 30; ++pass)
      w.frame(titleMenu(2, false), choosing(1, 2), t + pass * 100 * kMs, out);
    EXPECT_EQ(out, "[gewählt: Beenden]\n[gewählt: Info]\n");
    t += 3 * kSecond;

    // The menu drawn anew, back from another screen: said as a menu again.
    w.frame(page({{3, "INFO"}}), doing(2, Awaiting::kAnyKey), t, out);
    out.clear();
    w.frame(titleMenu(2, false), choosing(3, 2), t + kSecond, out);
    EXPECT_NE(out.find("\n[Menü: Start, Info, Beenden; gewählt: Info" + keys + "]\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("[gewählt: Info]"), std::string::npos) << out;
  }
}

TEST(PlainWriter, AWaitForAKeyIsCuedWithTheKeyThatGoesOnOnceUnlessQuiet) {
  struct Case {
    Awaiting awaiting;
    const char* cue;  // nullptr: none
  };
  const Case cases[] = {
      {Awaiting::kAnyKey, "[Taste]"}, {Awaiting::kEnter, "[Enter]"}, {Awaiting::kNothing, nullptr},
      {Awaiting::kMenu, nullptr},     {Awaiting::kRace, nullptr},
  };
  for (const Case& c : cases) {
    for (bool cues : {true, false}) {
      SCOPED_TRACE(std::string(c.cue ? c.cue : "no cue") + (cues ? "" : ", quiet"));
      PlainWriter w(WriterOptions{.cues = cues});
      std::string out;
      const Screen s = page({{1, "Eine Geschichte."}});
      const Activity a = doing(1, c.awaiting);
      w.frame(s, a, 0, out);
      // Shown again and again while the same wait goes on (the speaker).
      w.frame(s, a, kMs, out);
      w.frame(s, a, 2 * kMs, out);
      const std::string cue = cues && c.cue ? std::string(c.cue) + "\n" : "";
      EXPECT_EQ(out, "Eine Geschichte.\n" + cue);
      // A key came and the wait goes on (not the key that goes on): once the
      // game has taken it, cued again; a key that came but is not yet taken
      // changes nothing.
      out.clear();
      w.keyTaken();
      w.frame(s, a, 3 * kMs, out);
      EXPECT_EQ(out, cue);
      out.clear();
      w.frame(s, a, 4 * kMs, out);
      EXPECT_EQ(out, "");
    }
  }
}

// A typed line as the console tells it.
Activity typing(const char* prompt, const char* text, bool taken = false) {
  Activity a = doing(1, taken ? Awaiting::kNothing : Awaiting::kLine);
  a.line = TypedLine{prompt, text, static_cast<int>(std::string(text).size()),      false, !taken,
                     taken,  3,    static_cast<int>(std::string(prompt).size()) + 1};
  return a;
}

Screen withLine(const char* prompt, const char* text) {
  Screen s = page({{1, "Was nun?"}});
  put(s, 3, 1, std::string(prompt) + text);
  return s;
}

TEST(PlainWriter, ATypedLineFollowsTheLineInputNotTheWaits) {
  PlainWriter w;
  std::string out;
  w.frame(withLine("? ", ""), typing("? ", ""), 0, out);
  EXPECT_EQ(out, "Was nun?\n\n? ");
  w.frame(withLine("? ", "2"), typing("? ", "2"), kMs, out);
  // Two beeps: the second waits for the first, with the line still open.
  Activity beep = typing("? ", "2");
  beep.awaiting = Awaiting::kNothing;
  w.frame(withLine("? ", "2"), beep, 2 * kMs, out);
  w.tick(3 * kSecond, out);
  // Backspace, 1 and Enter came together: the console shows the line taken.
  w.frame(withLine("? ", "1"), typing("? ", "1", true), 4 * kSecond, out);
  EXPECT_EQ(out, "Was nun?\n\n? 2[gelöscht: 2]1\n");
  // A line typed and taken between two frames is told whole.
  out.clear();
  w.frame(withLine("> ", "3"), typing("> ", "3", true), 5 * kSecond, out);
  EXPECT_EQ(out, "> 3\n");
}

TEST(PlainWriter, ScrolledTextTellsOnlyTheNewRows) {
  PlainWriter w;
  std::string out;
  Screen s;
  for (int r = 1; r <= 24; ++r) put(s, r, 1, "Zeile " + std::to_string(r));
  w.frame(s, doing(), 0, out);
  out.clear();
  Screen up;
  for (int r = 1; r <= 22; ++r) put(up, r, 1, "Zeile " + std::to_string(r + 2));
  put(up, 23, 1, "Korrigieren Sie die Eingabe");
  put(up, 24, 1, "danach");
  w.frame(up, doing(), kSecond, out);
  EXPECT_EQ(out, "Korrigieren Sie die Eingabe\ndanach\n");
}

TEST(PlainWriter, OutputHoldsNoControlByteWhateverTheScreenHolds) {
  PlainWriter w;
  std::string out;
  Screen s;
  for (int i = 0; i < 256; ++i) s.cells[static_cast<std::size_t>(i)].ch = static_cast<std::uint8_t>(i);
  s.cursorVisible = true;
  s.cursorRow = 5;
  s.cursorCol = 1;
  w.frame(s, doing(1, Awaiting::kAnyKey), 0, out);
  w.notice("Ton aus:\x1b[31m rot\x07\tund\r\nweiter", out);
  w.finish(out);
  for (char c : out) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || b == '\n') << "byte " << int{b};
    EXPECT_NE(b, 0x7f);
  }
  EXPECT_NE(out.find("[kavrek: Ton aus: [31m rot  und  weiter]\n"), std::string::npos) << out;
  // Every byte of code page 437 came out as its character.
  EXPECT_NE(out.find(cp437::utf8(cp437::toUnicode(27))), std::string::npos);
  EXPECT_NE(out.find("ÄÅÉ"), std::string::npos);
}

// Plain text's own words follow the game's language: the names and units are
// the game's (here the German ones of the station fixture), the words around
// them plain text's.
TEST(PlainWriter, ItsOwnWordsAreInTheGamesLanguage) {
  struct Case {
    const char* language;
    const char* race;
    const char* cue;
    const char* typed;
  };
  const Case cases[] = {
      {"de", "[Bild: Tankstelle]\nTank: 0,0 von 50 Litern. Zeit: 65,0\n", "[Taste]",
       "? 2[gelöscht: 2]1 [gelöscht: Leerzeichen]\n"},
      {"en", "[Picture: Tankstelle]\nTank: 0.0 of 50 Liter. Zeit: 65.0\n", "[Key]",
       "? 2[deleted: 2]1 [deleted: space]\n"},
      // A language plain text has no words of its own for: German's.
      {"xx", "[Bild: Tankstelle]\nTank: 0,0 von 50 Litern. Zeit: 65,0\n", "[Taste]",
       "? 2[gelöscht: 2]1 [gelöscht: Leerzeichen]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    WriterOptions options;
    options.language = c.language;
    {
      PlainWriter w(options);
      Station st;
      std::string out;
      w.frame(st.screen, st.activity, 0, out);
      EXPECT_EQ(out, c.race);
    }
    {
      PlainWriter w(options);
      std::string out;
      w.frame(page({{1, "Geschafft."}}), doing(1, Awaiting::kAnyKey), 0, out);
      EXPECT_EQ(out, std::string("Geschafft.\n") + c.cue + "\n");
    }
    {
      PlainWriter w(options);
      std::string out;
      w.frame(withLine("? ", "2"), typing("? ", "2"), 0, out);
      w.frame(withLine("? ", "1 "), typing("? ", "1 "), kMs, out);
      w.frame(withLine("? ", "1"), typing("? ", "1", true), 2 * kMs, out);
      EXPECT_EQ(out.substr(out.find("? ")), c.typed);
    }
  }
}

}  // namespace
}  // namespace kavrek::plain
