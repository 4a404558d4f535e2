// SPDX-License-Identifier: GPL-2.0-or-later
// What the game is doing, as the page reads it: every kind of wait by its
// word, the game's code page 437 texts as UTF-8, quotes, backslashes and
// control characters escaped so that the page's JSON.parse takes it.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/WebActivity.h"

namespace kavrek {
namespace {

using webactivity::awaitingName;
using webactivity::jsonString;
using webactivity::toJson;

// Pins down the text the page receives, at three levels: the word for a wait, a single escaped
// string, and a whole Activity turned into JSON. The Activity objects are filled in by hand, so no
// game or console runs. The race test compares the complete output and so fixes the order of the
// keys and the form of the numbers too, while the tests after it look only for the fragment they
// are about.
TEST(WebActivity, NamesEveryWait) {
  const std::pair<Awaiting, const char*> cases[] = {
      {Awaiting::kNothing, "nothing"}, {Awaiting::kAnyKey, "key"}, {Awaiting::kEnter, "enter"},
      {Awaiting::kLine, "line"},       {Awaiting::kMenu, "menu"},  {Awaiting::kRace, "race"},
  };
  for (const auto& [awaiting, name] : cases) EXPECT_EQ(awaitingName(awaiting), name);
}

TEST(WebActivity, EscapesStrings) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"line\nfeed\ttab\x1b", "\"line\\u000afeed\\u0009tab\\u001b\""},
      {"M\xc3\xa4nu", "\"M\xc3\xa4nu\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(jsonString(in), out) << in;
}

// Members left unset still have to appear, as the empty line, highlight and passages show. The
// values 12.5 and -0.25 are exact in binary, so their printed form does not depend on rounding a
// float.
TEST(WebActivity, TheRaceWithItsFieldsAndPicture) {
  Activity a;
  a.awaiting = Awaiting::kRace;
  a.pictures.push_back(Picture{"Tankstelle", 3, 17, ""});
  a.fields.push_back(Field{"Tank", 12.5f, 50, "Liter", 13, 43, 4});
  a.fields.push_back(Field{"Zeit", -0.25f, 0, "", 5, 75, 4});
  a.screen = 7;
  EXPECT_EQ(
      toJson(a),
      "{\"awaiting\":\"race\",\"line\":{\"prompt\":\"\",\"text\":\"\",\"cursor\":0,\"insert\":false},"
      "\"highlight\":\"\",\"pictures\":[{\"name\":\"Tankstelle\",\"firstRow\":3,\"lastRow\":17}],"
      "\"fields\":[{\"name\":\"Tank\",\"value\":12.5,\"limit\":50,\"unit\":\"Liter\",\"row\":13,"
      "\"column\":43,"
      "\"width\":4},{\"name\":\"Zeit\",\"value\":-0.25,\"limit\":0,\"unit\":\"\",\"row\":5,\"column\":75,"
      "\"width\":4}],\"passages\":[],\"screen\":7}");
}

TEST(WebActivity, ATypedLineInCodePage437) {
  Activity a;
  a.awaiting = Awaiting::kLine;
  // The cursor counts characters, not output bytes: it stays 1 after the "ä", although that one
  // byte becomes two in UTF-8.
  a.line = TypedLine{"? ", "\x84\"", 1, true};  // "ä" and a quote
  a.highlight = "-- Men\x81 --";
  const std::string json = toJson(a);
  EXPECT_NE(json.find("\"line\":{\"prompt\":\"? \",\"text\":\"\xc3\xa4\\\"\",\"cursor\":1,\"insert\":true}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"highlight\":\"-- Men\xc3\xbc --\""), std::string::npos) << json;
}

TEST(WebActivity, EnglishLinesWithTheirLanguageAndRow) {
  Activity a;
  a.awaiting = Awaiting::kEnter;
  a.passages.push_back(Passage{"Return...", "en", 9});
  a.passages.push_back(Passage{"\"Tsch\x81ss\"", "de", 24});  // "ü" and quotes
  const std::string json = toJson(a);
  // The fragment runs from the opening to the closing bracket, so it also proves that there are
  // just these two passages, in the order they were added.
  EXPECT_NE(json.find("\"passages\":[{\"text\":\"Return...\",\"language\":\"en\",\"row\":9},"
                      "{\"text\":\"\\\"Tsch\xc3\xbcss\\\"\",\"language\":\"de\",\"row\":24}]"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace kavrek
