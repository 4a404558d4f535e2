// SPDX-License-Identifier: GPL-2.0-or-later
// The same key gives the same PC code in every front end: the terminal's
// bytes (xterm's encoding of the modifiers), the window's SDL key and the
// browser's KeyboardEvent, each against the code the PC's enhanced keyboard
// puts in its buffer for that key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/tty/KeyParser.h"
#include "platform/web/WebKeys.h"
#include "platform/window/WindowKeys.h"

namespace kavrek {
namespace {

// Each table row describes one key press in three notations; three helpers turn it into the code a
// front end would report, and the test compares all of them with the same expected string. The
// terminal helper takes no Mods because the modifiers are already inside its bytes, so a row's
// bytes and its mods must be kept in agreement by hand. The terminal and window helpers return a
// parenthesised text when no single code results, which fails the comparison and shows up in its
// message.
struct Mods {
  bool shift = false, ctrl = false, alt = false;
};

struct KeyCase {
  const char* name;
  // After a semicolon comes 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl: Ctrl+Alt gives 1 + 4 + 2
  // = 7, as in "\x1b[1;7A".
  std::string terminal;  // what xterm sends
  SDL_Keycode sym;       // the window's key
  const char* webKey;    // the browser's KeyboardEvent.key
  Mods mods;
  int pcScan;  // the PC's code: 0 and this scan code
};

std::string terminalCode(const std::string& bytes) {
  tty::KeyParser parser;
  std::vector<tty::Input> in;
  parser.feed(bytes, 0, in);
  // Passing the timeout as the time, after feeding at 0, settles any unfinished escape sequence
  // without a real wait.
  parser.expire(tty::KeyParser::kEscTimeout, in);
  // The size is tested first, so in[0] is never read from an empty list, and a sequence that falls
  // apart into several inputs fails too.
  if (in.size() != 1 || in[0].kind != tty::Input::Kind::Key) return "(not one key)";
  return in[0].key.code;
}

std::string windowCode(SDL_Keycode sym, Mods m) {
  Uint16 mod = KMOD_NONE;
  if (m.shift) mod |= KMOD_LSHIFT;
  if (m.ctrl) mod |= KMOD_LCTRL;
  if (m.alt) mod |= KMOD_LALT;
  const windowkeys::KeyMeaning meaning = windowkeys::translateKeyDown(sym, SDL_GetScancodeFromKey(sym), mod);
  if (meaning.kind != windowkeys::KeyMeaning::Kind::Code) return "(no code)";
  return meaning.code;
}

std::string webCode(const char* key, Mods m) {
  const int mods =
      (m.shift ? webkeys::kShift : 0) | (m.ctrl ? webkeys::kCtrl : 0) | (m.alt ? webkeys::kAlt : 0);
  return webkeys::translate(key, "", mods);
}

TEST(KeyCodes, EveryFrontEndGivesThePcCodeForTheSameKey) {
  const Mods none, shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true};
  const Mods ctrlAlt{false, true, true}, ctrlShift{true, true, false};
  const KeyCase cases[] = {
      {"Up", "\x1b[A", SDLK_UP, "ArrowUp", none, 72},
      {"Shift+Up", "\x1b[1;2A", SDLK_UP, "ArrowUp", shift, 72},
      {"Ctrl+Up", "\x1b[1;5A", SDLK_UP, "ArrowUp", ctrl, 141},
      {"Alt+Up", "\x1b[1;3A", SDLK_UP, "ArrowUp", alt, 152},
      {"Ctrl+Alt+Up: Alt wins", "\x1b[1;7A", SDLK_UP, "ArrowUp", ctrlAlt, 152},
      {"Alt+Down", "\x1b[1;3B", SDLK_DOWN, "ArrowDown", alt, 160},
      {"Alt+Left", "\x1b[1;3D", SDLK_LEFT, "ArrowLeft", alt, 155},
      {"Ctrl+Right", "\x1b[1;5C", SDLK_RIGHT, "ArrowRight", ctrl, 116},
      {"Ctrl+Home", "\x1b[1;5H", SDLK_HOME, "Home", ctrl, 119},
      {"Alt+End", "\x1b[1;3F", SDLK_END, "End", alt, 159},
      {"Ctrl+PageUp", "\x1b[5;5~", SDLK_PAGEUP, "PageUp", ctrl, 132},
      {"Alt+PageDown", "\x1b[6;3~", SDLK_PAGEDOWN, "PageDown", alt, 161},
      {"Ins", "\x1b[2~", SDLK_INSERT, "Insert", none, 82},
      {"Ctrl+Ins", "\x1b[2;5~", SDLK_INSERT, "Insert", ctrl, 146},
      {"Del", "\x1b[3~", SDLK_DELETE, "Delete", none, 83},
      {"Alt+Del", "\x1b[3;3~", SDLK_DELETE, "Delete", alt, 163},
      {"F1", "\x1bOP", SDLK_F1, "F1", none, 59},
      {"Shift+F2", "\x1b[1;2Q", SDLK_F2, "F2", shift, 85},
      {"Ctrl+F5", "\x1b[15;5~", SDLK_F5, "F5", ctrl, 98},
      {"Alt+F10", "\x1b[21;3~", SDLK_F10, "F10", alt, 113},
      {"F12", "\x1b[24~", SDLK_F12, "F12", none, 134},
      {"Ctrl+Shift+F12: Ctrl wins", "\x1b[24;6~", SDLK_F12, "F12", ctrlShift, 138},
      {"Alt+F12", "\x1b[24;3~", SDLK_F12, "F12", alt, 140},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Codes above 127 keep their byte through the cast: 141 becomes 0x8D, even where char is
    // signed.
    const std::string pc = keys::extended(static_cast<char>(c.pcScan));
    EXPECT_EQ(terminalCode(c.terminal), pc) << "terminal";
    EXPECT_EQ(windowCode(c.sym, c.mods), pc) << "window";
    EXPECT_EQ(webCode(c.webKey, c.mods), pc) << "browser";
  }
}

}  // namespace
}  // namespace kavrek
