// SPDX-License-Identifier: GPL-2.0-or-later
// What each key of a modern keyboard means to the game: the code strings the
// keyboard buffer receives.
#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "platform/window/WindowKeys.h"

namespace kavrek {
namespace {

using windowkeys::KeyMeaning;
using Kind = KeyMeaning::Kind;

// Writes each byte as its decimal value and a space, so a failed comparison prints readable
// numbers even for control bytes and embedded zeros: the two bytes of "\0D" become "0 68 ". An
// empty string stays empty.
std::string show(const std::string& code) {
  std::string out;
  // Going through unsigned char keeps bytes above 127 positive: 0x84 prints as 132, where a signed
  // char would give -124.
  for (unsigned char c : code) out += std::to_string(int{c}) + " ";
  return out;
}

// Feeds one key press per row to translateKeyDown and checks both parts of its answer. Rows of
// kind Text or Nothing expect an empty code: the press alone yields no character, and typed
// characters are converted separately by textCodes.
TEST(KeysTest, KeysGiveTheirCodes) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scan;
    Uint16 mod;
    Kind kind;
    // A std::string, because many codes begin with a zero byte. Rows that spell out such a code
    // pass the length 2, as building it from the bare literal would stop at the zero and leave it
    // empty.
    std::string code;
  };
  const Uint16 none = KMOD_NONE;
  // Num Lock decides the keypad digits: 8 is kUp without it and Text with it. The keypad Enter row
  // sets it too, and still expects "\r".
  const Uint16 num = KMOD_NUM;
  // Some neighbouring rows differ only in a modifier. Left Alt turns a letter into a two-byte
  // code, while right Alt leaves it as Text, since AltGr types characters such as @. The Alt
  // digits run in keyboard order, with 0 after 9: 1 gives 0x78, 9 gives 0x80 and 0 gives 0x81.
  const std::vector<Case> cases = {
      {"Up", SDLK_UP, SDL_SCANCODE_UP, none, Kind::Code, keys::kUp},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, none, Kind::Code, keys::kDown},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, none, Kind::Code, keys::kLeft},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, none, Kind::Code, keys::kRight},
      {"Shift+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LSHIFT, Kind::Code, keys::kRight},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, none, Kind::Code, keys::kHome},
      {"End", SDLK_END, SDL_SCANCODE_END, none, Kind::Code, keys::kEnd},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, none, Kind::Code, keys::kIns},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, none, Kind::Code, keys::kDel},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, none, Kind::Code, keys::kPageUp},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, none, Kind::Code, keys::kPageDown},
      {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, Kind::Code, keys::kCtrlLeft},
      {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RCTRL, Kind::Code, keys::kCtrlRight},
      {"Ctrl+End", SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, Kind::Code, keys::kCtrlEnd},
      {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, Kind::Code, keys::kCtrlHome},
      {"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, none, Kind::Code, keys::kUp},
      {"keypad 1, Num Lock off", SDLK_KP_1, SDL_SCANCODE_KP_1, none, Kind::Code, keys::kEnd},
      {"keypad 8, Num Lock on", SDLK_KP_8, SDL_SCANCODE_KP_8, num, Kind::Text, ""},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, none, Kind::Code, keys::function(1)},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, none, Kind::Code, std::string("\0D", 2)},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, none, Kind::Code, keys::function(12)},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, none, Kind::Code, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, num, Kind::Code, "\r"},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, none, Kind::Code, "\x1b"},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, none, Kind::Code, "\b"},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, none, Kind::Code, "\t"},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, Kind::Code, keys::kShiftTab},
      {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, Kind::Code, keys::kCtrlC},
      {"Ctrl+Break", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Kind::Code, keys::kCtrlBreak},
      {"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, none, Kind::Nothing, ""},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Kind::Nothing, ""},
      {"Ctrl alone", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, Kind::Nothing, ""},
      {"Alt alone", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, Kind::Nothing, ""},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, Kind::Nothing, ""},
      {"a", SDLK_a, SDL_SCANCODE_A, none, Kind::Text, ""},
      {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, Kind::Text, ""},
      {"ä on a German layout", 0xE4, SDL_SCANCODE_APOSTROPHE, none, Kind::Text, ""},
      {"AltGr+q (@)", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, Kind::Text, ""},
      {"digit 3", SDLK_3, SDL_SCANCODE_3, none, Kind::Text, ""},
      {"Alt+a", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, Kind::Code, std::string("\0\x1e", 2)},
      {"Alt+z", SDLK_z, SDL_SCANCODE_Z, KMOD_LALT, Kind::Code, std::string("\0\x2c", 2)},
      {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, Kind::Code, std::string("\0\x78", 2)},
      {"Alt+9", SDLK_9, SDL_SCANCODE_9, KMOD_LALT, Kind::Code, std::string("\0\x80", 2)},
      {"Alt+0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, Kind::Code, std::string("\0\x81", 2)},
      {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, Kind::Code, std::string("\0\x54", 2)},
      {"Ctrl+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, Kind::Code, std::string("\0\x67", 2)},
      {"Alt+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LALT, Kind::Code, std::string("\0\x8c", 2)},
  };
  // The checks are EXPECT, so one wrong row does not hide the rows after it; the name tells which
  // failed.
  for (const Case& c : cases) {
    const KeyMeaning m = windowkeys::translateKeyDown(c.sym, c.scan, c.mod);
    EXPECT_EQ(m.kind, c.kind) << c.name;
    // Every number in show's output ends with a space, so equal texts mean equal bytes and equal
    // lengths.
    EXPECT_EQ(show(m.code), show(c.code)) << c.name;
  }
}

// The input is UTF-8 and the result holds one string per character: the two bytes of ä become the
// single byte 0x84.
TEST(KeysTest, TextArrivesAsCodePage437) {
  EXPECT_EQ(windowkeys::textCodes("\xc3\xa4"), (std::vector<std::string>{"\x84"}));  // ä
  EXPECT_EQ(windowkeys::textCodes("\xc3\x9f"), (std::vector<std::string>{"\xe1"}));  // ß
  EXPECT_EQ(windowkeys::textCodes("\xc3\x9c"), (std::vector<std::string>{"\x9a"}));  // Ü
  EXPECT_EQ(windowkeys::textCodes("3"), (std::vector<std::string>{"3"}));
  // Two characters give two entries, not one string of two bytes. The parentheses around the
  // vector keep the macro from splitting its arguments at the comma.
  EXPECT_EQ(windowkeys::textCodes("a\xc3\xb6"), (std::vector<std::string>{"a", "\x94"}));
  // A character without a code page byte is dropped, with no substitute or empty entry in its
  // place.
  EXPECT_TRUE(windowkeys::textCodes("\xe2\x82\xac").empty());  // € is not in the code page
}

// F11 needs no modifier, while Enter counts only together with Alt.
TEST(KeysTest, FullScreenKeysAreAltEnterAndF11Only) {
  EXPECT_TRUE(windowkeys::isFullscreenToggle(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(windowkeys::isFullscreenToggle(SDLK_RETURN, KMOD_LALT));
  // The keypad's Enter and the right Alt serve as well as the main Enter and the left Alt.
  EXPECT_TRUE(windowkeys::isFullscreenToggle(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(windowkeys::isFullscreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(windowkeys::isFullscreenToggle(SDLK_RETURN, KMOD_LCTRL));
  // F10 stays a key of the game, with the code expected in the table above.
  EXPECT_FALSE(windowkeys::isFullscreenToggle(SDLK_F10, KMOD_NONE));
}

}  // namespace
}  // namespace kavrek
