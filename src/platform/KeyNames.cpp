// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/KeyNames.h"

#include <array>
#include <cctype>

#include "platform/KeyCodes.h"

namespace kavrek::keys {
namespace {

// `name` views a string literal, while `code` owns its bytes because an extended key's code begins
// with a 0 byte.
struct Named {
  std::string_view name;
  std::string code;
};

// Built on the first call and shared by both lookups. The size must equal the number of rows: a
// spare, empty row would make codeOfName accept an empty name.
const std::array<Named, 33>& table() {
  static const std::array<Named, 33> kTable = {{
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
      {"F2", function(2)},
      {"F3", function(3)},
      {"F4", function(4)},
      {"F5", function(5)},
      {"F6", function(6)},
      {"F7", function(7)},
      {"F8", function(8)},
      {"F9", function(9)},
      {"F10", function(10)},
      {"F11", function(11)},
      {"F12", function(12)},
  }};
  return kTable;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts keep bytes above 127 from reaching std::tolower as negative values, which is
    // undefined behaviour.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// On false, `code` is left as it was.
bool codeOfName(std::string_view name, std::string& code) {
  for (const Named& n : table()) {
    if (sameName(name, n.name)) {
      code = n.code;
      return true;
    }
  }
  // Kept out of the table, so success can come with an empty code: callers must test the result,
  // not `code`.
  if (sameName(name, "Shift")) {
    code.clear();
    return true;
  }
  return false;
}

std::string_view nameOfCode(std::string_view code) {
  for (const Named& n : table()) {
    // Compares whole lengths, 0 bytes included: 0 and 63 gives "F5", two 0 bytes "Break". The view
    // returned stays valid, as it points at a literal.
    if (n.code == code) return n.name;
  }
  return {};
}

}  // namespace kavrek::keys
