// SPDX-License-Identifier: GPL-2.0-or-later
// What the stored transcripts say, line by line, as a listener hears them:
// no line is made only of the characters pictures are drawn with, and every
// number of the race is said with what it counts (litres with their unit).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace kavrek::plain {
namespace {

// The code points of a UTF-8 line.
std::u32string decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Box drawing, blocks and shades, and the ASCII strokes of line art.
bool pictureCharacter(char32_t c) {
  return (c >= 0x2500 && c <= 0x259F) ||
         std::u32string_view(U" /\\_|`()'-=.,").find(c) != std::u32string::npos;
}

bool onlyPicture(const std::string& line) {
  const std::u32string cs = decode(line);
  for (char32_t c : cs) {
    if (!pictureCharacter(c)) return false;
  }
  return !line.empty();
}

// In the race, numbers with a decimal part are said with their labels:
// "Tank: 12,3 von 50 Litern" and "Zeit: 52,8", and in no other way.
bool numbersLabelled(const std::string& line) {
  static const std::regex labelled(R"((Tank: \d+,\d von 50 Litern)|(Zeit: \d+,\d))");
  static const std::regex decimal(R"(\d[.,]\d)");
  return !std::regex_search(std::regex_replace(line, labelled, ""), decimal);
}

// A line that is a number and nothing else ("13.0"): never right.
bool bareNumber(const std::string& line) {
  static const std::regex number(R"(\s*-?\d+([.,]\d+)?\s*)");
  return std::regex_match(line, number);
}

TEST(GoldenWords, NoLineIsOnlyPictureAndEveryNumberSaysWhatItCounts) {
  // Each check on lines it must refuse, then on every stored transcript.
  struct Case {
    const char* line;
    bool picture;
    bool labelled;
  };
  const Case cases[] = {
      {"███████████████", true, true},      {" `\\__(_)____(_)__/", true, true},
      {"| |/ /    __ _  __", true, true},   {"13.0", false, false},
      {"Tank: 13,0", false, false},         {"Tank: 13,0 von 50 Litern. Zeit: 52,8", false, true},
      {"-- Menü --", false, true},          {"(1) Ich bleibe stehen", false, true},
      {"Mit mageren 50 km/h", false, true}, {"90 Euro hat es gekostet.", false, true},
  };
  EXPECT_TRUE(bareNumber("49.9"));
  EXPECT_TRUE(bareNumber(" 0 "));
  EXPECT_FALSE(bareNumber("? 1"));
  for (const Case& c : cases) {
    EXPECT_EQ(onlyPicture(c.line), c.picture) << c.line;
    EXPECT_EQ(numbersLabelled(c.line), c.labelled) << c.line;
  }

  int files = 0;
  int raceLines = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KAVREK_GOLDEN_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    std::ifstream in(entry.path());
    int n = 0;
    // The race: from its picture to the next screen (the player's replies
    // elsewhere may be anything, "1,2" too).
    bool race = false;
    for (std::string line; std::getline(in, line);) {
      ++n;
      EXPECT_FALSE(onlyPicture(line)) << entry.path().filename() << ":" << n << ": " << line;
      EXPECT_FALSE(bareNumber(line)) << entry.path().filename() << ":" << n << ": " << line;
      if (line == "[Bild: Tankstelle]") race = true;
      if (line.empty()) race = false;
      if (race) {
        EXPECT_TRUE(numbersLabelled(line)) << entry.path().filename() << ":" << n << ": " << line;
        if (line.rfind("Tank: ", 0) == 0) ++raceLines;
      }
    }
  }
  EXPECT_GE(files, 20);
  EXPECT_GE(raceLines, 5) << "the race is in the transcripts";
}

}  // namespace
}  // namespace kavrek::plain
