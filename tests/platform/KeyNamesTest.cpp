// SPDX-License-Identifier: GPL-2.0-or-later
// The names of the keys that type no character: every name reads as a key
// and that key is written with the same name, whatever case the name was
// read in; names that are no key's are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"

namespace kavrek::keys {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The names a script of keys may write (as its help lists them), F1-F12 too.
std::vector<std::string> documentedNames() {
  std::vector<std::string> names = {"Esc",       "Enter",  "Tab",       "Backspace",  "Up",        "Down",
                                    "Left",      "Right",  "Home",      "End",        "PgUp",      "PgDn",
                                    "Ins",       "Del",    "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End",
                                    "Shift+Tab", "Ctrl+C", "Break"};
  for (int n = 1; n <= 12; ++n) names.push_back("F" + std::to_string(n));
  return names;
}

TEST(KeyNames, EachNameReadsAsAKeyOfItsOwnAndTheKeyIsWrittenByThatName) {
  std::set<std::string> codes;
  for (const std::string& name : documentedNames()) {
    SCOPED_TRACE(name);
    std::string code;
    ASSERT_TRUE(codeOfName(name, code));
    EXPECT_FALSE(code.empty());
    std::string again;
    EXPECT_TRUE(codeOfName(lower(name), again));
    EXPECT_EQ(again, code) << "not case-sensitive";
    EXPECT_EQ(nameOfCode(code), name);
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), documentedNames().size()) << "two names for one key";
}

TEST(KeyNames, NamesGiveTheKeyboardsCodes) {
  const std::pair<const char*, std::string> cases[] = {
      {"Enter", kEnter},     {"Esc", kEsc},          {"Up", kUp},
      {"PgDn", kPageDown},   {"Ctrl+End", kCtrlEnd}, {"F1", function(1)},
      {"F12", function(12)}, {"Break", kCtrlBreak},  {"Ctrl+C", kCtrlC},
  };
  for (const auto& [name, expected] : cases) {
    std::string code;
    EXPECT_TRUE(codeOfName(name, code)) << name;
    EXPECT_EQ(code, expected) << name;
  }
}

TEST(KeyNames, ShiftIsAKeyThatTypesNothing) {
  std::string code = "x";
  EXPECT_TRUE(codeOfName("shift", code));
  EXPECT_EQ(code, "");
  EXPECT_EQ(nameOfCode(""), "");
}

TEST(KeyNames, WhatIsNoKeysNameIsRefused) {
  for (const char* name : {"", "F0", "F13", "F01", "Escape", "Up ", "Ctrl+X", "Space", "a"}) {
    std::string code = "unchanged";
    EXPECT_FALSE(codeOfName(name, code)) << name;
    EXPECT_EQ(code, "unchanged") << name;
  }
  for (const std::string& code : {std::string("a"), std::string(" "), extended('\x3b' - 1)}) {
    EXPECT_EQ(nameOfCode(code), "") << code;
  }
}

}  // namespace
}  // namespace kavrek::keys
