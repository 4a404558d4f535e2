// SPDX-License-Identifier: GPL-2.0-or-later
// What a key going down in the window means to the game: the code string the
// PC's keyboard would have put in its buffer (one code page 437 byte, or 0 and
// a scan code), taken from the SDL key and modifiers, or from the text SDL
// reports for it when the key types a character.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace kavrek::windowkeys {

struct KeyMeaning {
  enum class Kind {
    Code,     // `code` is the key's code string
    Text,     // the key types a character: its text event gives the code
    Nothing,  // a key-down with no code (Shift, Ctrl, Alt, Caps Lock alone...)
  };
  Kind kind = Kind::Nothing;
  std::string code;
};

// The meaning of a key-down with the given key, physical key and modifiers.
KeyMeaning translateKeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// The code page 437 bytes of a text event (UTF-8), one per character;
// characters the code page lacks are left out.
std::vector<std::string> textCodes(const char* utf8);

// Alt+Enter and F11 switch between window and full screen; the game never
// sees them.
bool isFullscreenToggle(SDL_Keycode sym, Uint16 mod);

}  // namespace kavrek::windowkeys
