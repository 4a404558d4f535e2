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

TEST(KeyNames, EachNameReadsAsItsKeyAndTheKeyIsWrittenByThatName) {
  struct Case {
    const char* name;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"Enter", kEnter},
      {"Esc", kEsc},
      {"Tab", kTab},
      {"Backspace", kBackspace},
      {"Up", kUp},
      {"Down", kDown},
      {"Left", kLeft},
      {"Right", kRight},
      {"Home", kHome},
      {"End", kEnd},
      {"PgUp", kPageUp},
      {"PgDn", kPageDown},
      {"Ins", kIns},
      {"Del", kDel},
      {"Ctrl+Left", kCtrlLeft},
      {"Ctrl+Right", kCtrlRight},
      {"Ctrl+Home", kCtrlHome},
      {"Ctrl+End", kCtrlEnd},
      {"Shift+Tab", kShiftTab},
      {"Ctrl+C", kCtrlC},
      {"Break", kCtrlBreak},
      {"F1", function(1)},
      {"F10", function(10)},
      {"F11", function(11)},
      {"F12", function(12)},
  };
  std::set<std::string> codes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& spelt : {std::string(c.name), lower(c.name)}) {
      std::string code;
      EXPECT_TRUE(codeOfName(spelt, code)) << spelt;
      EXPECT_EQ(code, c.code) << spelt;
    }
    EXPECT_EQ(nameOfCode(c.code), c.name);
    codes.insert(c.code);
  }
  EXPECT_EQ(codes.size(), cases.size()) << "two names for one key";
  for (int n = 1; n <= 12; ++n) {
    const std::string name = "F" + std::to_string(n);
    std::string code;
    EXPECT_TRUE(codeOfName(name, code)) << name;
    EXPECT_EQ(nameOfCode(function(n)), name);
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
