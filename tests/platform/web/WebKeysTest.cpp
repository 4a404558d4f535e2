// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key-downs as the PC's keyboard buffer codes: each case is
// what a KeyboardEvent reports (key, code, modifiers) and the code string the
// game must get (empty: a key-down that types nothing).
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/web/WebKeys.h"

namespace kavrek {
namespace {

using namespace webkeys;

// `what` labels a failure and also becomes the test's name. `key` is the character or key name the
// browser reports, `code` the position on the keyboard, and `modifiers` the held keys joined with
// |. `expected` is a std::string so that it is compared by length and content, even if a code
// holds a zero byte.
struct KeyCase {
  const char* what;
  const char* key;
  const char* code;
  int modifiers;
  std::string expected;
};

// The fixture has no state of its own; each KeyCase runs as a separate test, so one failing case
// does not hide the others.
class WebKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WebKey, GivesThePcCode) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(translate(c.key, c.code, c.modifiers), c.expected) << c.what;
}

// Several cases differ in one respect only and pin down which part of the event decides. Numpad2
// gives Down or "2" depending on `key`. AltGr arrives with Ctrl and Alt set as well, yet must type
// its "@" and not count as an Alt or Ctrl combination. Enter gives another code once Ctrl is held.
// With Alt, the digits 1 and 0 give 0x78 and 0x81; the latter needs the cast because it lies
// beyond a signed char's 127.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKey,
    ::testing::Values(
        KeyCase{"letter", "a", "KeyA", 0, "a"}, KeyCase{"capital", "A", "KeyA", kShift, "A"},
        KeyCase{"digit", "3", "Digit3", 0, "3"}, KeyCase{"space", " ", "Space", 0, " "},
        KeyCase{"umlaut a", "ä", "Quote", 0, "\x84"},
        KeyCase{"capital umlaut U", "Ü", "BracketLeft", kShift, "\x9a"},
        KeyCase{"sharp s", "ß", "Minus", 0, "\xe1"},
        KeyCase{"AltGr types @", "@", "KeyQ", kAltGraph | kCtrl | kAlt, "@"},
        KeyCase{"no such character in the code page", "€", "KeyE", kAltGraph, ""},
        KeyCase{"Shift alone", "Shift", "ShiftLeft", kShift, ""},
        KeyCase{"Ctrl alone", "Control", "ControlLeft", kCtrl, ""},
        KeyCase{"Alt alone", "Alt", "AltLeft", kAlt, ""}, KeyCase{"Caps Lock", "CapsLock", "CapsLock", 0, ""},
        KeyCase{"dead key", "Dead", "Equal", 0, ""}, KeyCase{"unidentified", "Unidentified", "", 0, ""},
        KeyCase{"Enter", "Enter", "Enter", 0, keys::kEnter},
        KeyCase{"keypad Enter", "Enter", "NumpadEnter", 0, keys::kEnter},
        KeyCase{"Ctrl+Enter", "Enter", "Enter", kCtrl, "\n"},
        KeyCase{"Escape", "Escape", "Escape", 0, keys::kEsc},
        KeyCase{"Backspace", "Backspace", "Backspace", 0, keys::kBackspace},
        KeyCase{"Tab", "Tab", "Tab", 0, keys::kTab},
        KeyCase{"Shift+Tab", "Tab", "Tab", kShift, keys::kShiftTab},
        KeyCase{"Up", "ArrowUp", "ArrowUp", 0, keys::kUp},
        KeyCase{"keypad Down, Num Lock off", "ArrowDown", "Numpad2", 0, keys::kDown},
        KeyCase{"keypad 2, Num Lock on", "2", "Numpad2", 0, "2"},
        KeyCase{"Ctrl+Left", "ArrowLeft", "ArrowLeft", kCtrl, keys::kCtrlLeft},
        KeyCase{"Ctrl+End", "End", "End", kCtrl, keys::kCtrlEnd},
        KeyCase{"Delete", "Delete", "Delete", 0, keys::kDel},
        KeyCase{"Page Down", "PageDown", "PageDown", 0, keys::kPageDown},
        KeyCase{"F1", "F1", "F1", 0, keys::function(1)}, KeyCase{"F10", "F10", "F10", 0, keys::function(10)},
        KeyCase{"F12", "F12", "F12", 0, keys::function(12)},
        KeyCase{"Shift+F1", "F1", "F1", kShift, keys::extended(0x54)},
        KeyCase{"Alt+F4", "F4", "F4", kAlt, keys::extended(0x6B)},
        KeyCase{"F13 has no PC code", "F13", "F13", 0, ""},
        KeyCase{"Ctrl+C", "c", "KeyC", kCtrl, keys::kCtrlC},
        KeyCase{"Ctrl+Shift+C", "C", "KeyC", kCtrl | kShift, keys::kCtrlC},
        KeyCase{"Ctrl+[", "[", "BracketLeft", kCtrl, "\x1b"},
        KeyCase{"Ctrl+Break", "Cancel", "Pause", kCtrl, keys::kCtrlBreak},
        KeyCase{"Pause alone", "Pause", "Pause", 0, ""},
        KeyCase{"Alt+A by position", "a", "KeyA", kAlt, keys::extended(0x1E)},
        KeyCase{"Alt+Q on a German layout is still Q's scan code", "q", "KeyQ", kAlt, keys::extended(0x10)},
        KeyCase{"Alt+1", "1", "Digit1", kAlt, keys::extended(0x78)},
        KeyCase{"Alt+0", "0", "Digit0", kAlt, keys::extended(static_cast<char>(0x81))},
        KeyCase{"Alt with punctuation", ",", "Comma", kAlt, ""}),
    [](const ::testing::TestParamInfo<KeyCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in these names, and each must be
      // unique and not empty. Spaces and plus signs become underscores and other characters are
      // dropped: "Ctrl+Shift+C" gives Ctrl_Shift_C and "Ctrl+[" gives Ctrl_. A new label must
      // therefore differ in more than punctuation: "Ctrl+]" would give Ctrl_ a second time.
      std::string name;
      for (const char* p = param.param.what; *p; ++p) {
        const char c = *p;
        // The ranges are spelled out so that the result does not depend on the locale.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
          name += c;
        else if (c == ' ' || c == '+')
          name += '_';
      }
      return name;
    });

}  // namespace
}  // namespace kavrek
