// SPDX-License-Identifier: GPL-2.0-or-later
// The plain-text writer on screens built by hand: what a listener hears of a
// new screen, of a row that changes, of fields that keep changing, of a menu
// redrawn ten times a second, and of waits for a key.
#include <gtest/gtest.h>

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

// A timed wait (the game goes on by itself) and a wait for a key.
constexpr Nanos timed(Nanos now) {
  return now + 100 * kMs;
}

TEST(PlainWriter, NewScreenIsToldRowByRowWithItsBlankRowsBetween) {
  PlainWriter w;
  std::string out;
  w.frame(page({{3, "Erste Zeile   "}, {4, "zweite"}, {7, "nach zwei Leerzeilen"}}), 0, timed(0), out);
  EXPECT_EQ(out, "Erste Zeile\nzweite\n\n\nnach zwei Leerzeilen\n");

  // The next screen, after an empty line; rows equal to the last screen's
  // are told again, since it is a new screen.
  out.clear();
  w.frame(page({{1, "Neu"}, {4, "zweite"}, {5, "auch neu"}}), kSecond, timed(kSecond), out);
  EXPECT_EQ(out, "\nNeu\n\n\nzweite\nauch neu\n");
}

TEST(PlainWriter, UnchangedScreenSaysNothingAndAChangedRowIsToldOnce) {
  PlainWriter w;
  std::string out;
  Screen s = page({{1, "Kopf"}, {2, "Eins"}, {3, "Zwei"}, {4, "Drei"}});
  w.frame(s, 0, timed(0), out);
  out.clear();
  for (int i = 1; i <= 30; ++i) w.frame(s, i * 100 * kMs, timed(i * 100 * kMs), out);
  EXPECT_EQ(out, "") << "redrawing the same text";

  put(s, 3, 1, "Zwo ");
  w.frame(s, 4 * kSecond, timed(4 * kSecond), out);
  for (int i = 1; i <= 30; ++i) w.frame(s, 4 * kSecond + i * kMs, timed(4 * kSecond + i * kMs), out);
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
    w.frame(s, 0, timed(0), out);
    out.clear();
    s = page({{1, "Überschrift"}, {2, "eine Zeile"}, {3, "noch eine"}, {5, c.is}});
    w.frame(s, 10 * kSecond, timed(10 * kSecond), out);
    EXPECT_EQ(out, std::string(c.told) + "\n");
  }
}

// A countdown that changes every 0.165 s for 30 s and then stops, with
// every line the writer gives and when it gave it.
struct Told {
  Nanos at;
  std::string text;
};

std::vector<Told> runCountdown(PlainWriter& w, int ticks, Nanos step, int urgeAt = -1) {
  std::vector<Told> told;
  auto take = [&](Nanos at, std::string& out) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = out.substr(start, nl - start);
      line.erase(0, line.find_first_not_of(' '));  // a new row keeps its place: blanks before it
      told.push_back({at, line});
    }
    out.clear();
  };
  Screen s = page({{2, "████ Tankstelle ████"}, {3, "████"}, {4, "████"}, {17, "████"}});
  std::string out;
  w.frame(s, 0, timed(0), out);
  take(0, out);
  char field[32];
  for (int i = 1; i <= ticks; ++i) {
    const Nanos t = i * step;
    std::snprintf(field, sizeof field, "Zeit: %5.1f", 65.0 - 0.1 * i);
    put(s, 5, 70, field);
    if (i == urgeAt) put(s, 17, 68, "Gib Gas!");
    w.frame(s, t, t + step, out);
    take(t, out);
  }
  // Standing still afterwards: the last value comes once it has settled.
  const Nanos end = ticks * step;
  for (Nanos t = end; t <= end + 3 * kSecond; t += 100 * kMs) {
    w.tick(t, out);
    take(t, out);
  }
  return told;
}

TEST(PlainWriter, RunningFieldIsToldAtMostEveryFewSecondsAndWhenItSettles) {
  PlainWriter w;
  const std::vector<Told> told = runCountdown(w, 180, 165 * kMs);  // about 30 s
  std::vector<Told> fields;
  for (const Told& t : told) {
    if (t.text.rfind("Zeit:", 0) == 0) fields.push_back(t);
  }
  ASSERT_GE(fields.size(), 3u);
  EXPECT_EQ(fields.front().text, "Zeit:  64.9");
  EXPECT_EQ(fields.back().text, "Zeit:  47.0") << "the value it came to rest at";
  for (std::size_t i = 2; i + 1 < fields.size(); ++i) {
    EXPECT_GE(fields[i].at - fields[i - 1].at, 5 * kSecond) << fields[i].text;
  }
  EXPECT_LE(fields.size(), 30u / 5 + 3) << "about every five seconds";
}

TEST(PlainWriter, NewTextBringsTheHeldFieldsWithIt) {
  PlainWriter w;
  const std::vector<Told> told = runCountdown(w, 60, 165 * kMs, 40);
  std::size_t urge = 0;
  // The message goes into a row the picture already has text in.
  while (urge < told.size() && told[urge].text != "Gib Gas!") ++urge;
  ASSERT_LT(urge, told.size());
  ASSERT_GT(urge, 0u);
  // The countdown as it stood when the message came, told with it.
  EXPECT_EQ(told[urge - 1].text, "Zeit:  61.0");
  EXPECT_EQ(told[urge - 1].at, told[urge].at);
}

TEST(PlainWriter, MenuRedrawnTenTimesASecondTellsOnlyAMovedHighlight) {
  PlainWriter w;
  std::string out;
  auto menu = [](int selected, bool red) {
    Screen s = page({{2, red ? "  Kavrek" : "  Kavrek"}});
    s.at(2, 3).attr = red ? 0x04 : 0x09;  // the flashing word: colour only
    put(s, 7, 10, "-- Menü --");
    put(s, 12, 10, selected == 1 ? "-- Start --   " : "Start            ");
    put(s, 14, 10, selected == 2 ? "-- Info --    " : "Info             ");
    put(s, 16, 10, selected == 3 ? "-- Beenden -- " : "Beenden            ");
    return s;
  };
  Nanos t = 0;
  w.frame(menu(1, false), t, timed(t), out);
  EXPECT_NE(out.find("-- Start --\n"), std::string::npos) << out;
  out.clear();
  for (int pass = 0; pass < 50; ++pass, t += 100 * kMs) w.frame(menu(1, pass % 3 == 0), t, timed(t), out);
  EXPECT_EQ(out, "") << "flashing and redrawing the same items";

  for (int pass = 0; pass < 30; ++pass, t += 100 * kMs) w.frame(menu(2, pass % 3 == 0), t, timed(t), out);
  EXPECT_EQ(out, "-- Info --\n") << "the item that lost the highlight is not read";
  out.clear();
  for (int pass = 0; pass < 30; ++pass, t += 100 * kMs) w.frame(menu(1, false), t, timed(t), out);
  EXPECT_EQ(out, "-- Start --\n");
}

TEST(PlainWriter, WaitForAnyKeyIsCuedOnceUnlessQuiet) {
  for (bool cues : {true, false}) {
    SCOPED_TRACE(cues ? "cues" : "quiet");
    PlainWriter w(WriterOptions{.cues = cues});
    std::string out;
    Screen s = page({{1, "Eine Geschichte."}});
    s.cursorRow = 2;
    w.frame(s, 0, kForever, out);
    // Woken again and again while the same wait goes on (the speaker).
    w.frame(s, kMs, kForever, out);
    w.frame(s, 2 * kMs, kForever, out);
    const std::string once = cues ? "Eine Geschichte.\n[Taste]\n" : "Eine Geschichte.\n";
    EXPECT_EQ(out, once);
    // A key ended that wait; the next one is cued again.
    w.keyArrived(" ", out);
    w.frame(s, 3 * kMs, kForever, out);
    EXPECT_EQ(out, cues ? once + "[Taste]\n" : once);
    // A timed pause is no wait for a key.
    out.clear();
    w.keyArrived(" ", out);
    w.frame(s, 4 * kMs, 4 * kMs + 3 * kSecond, out);
    EXPECT_EQ(out, "");
  }
}

TEST(PlainWriter, ScrolledTextTellsOnlyTheNewRows) {
  PlainWriter w;
  std::string out;
  Screen s;
  for (int r = 1; r <= 24; ++r) put(s, r, 1, "Zeile " + std::to_string(r));
  w.frame(s, 0, timed(0), out);
  out.clear();
  Screen up;
  for (int r = 1; r <= 22; ++r) put(up, r, 1, "Zeile " + std::to_string(r + 2));
  put(up, 23, 1, "Korrigieren Sie die Eingabe");
  put(up, 24, 1, "danach");
  w.frame(up, kSecond, timed(kSecond), out);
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
  w.frame(s, 0, kForever, out);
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

}  // namespace
}  // namespace kavrek::plain
