// SPDX-License-Identifier: GPL-2.0-or-later
// What a key going down in the browser means to the game: the code string the
// PC's keyboard would have put in its buffer (one code page 437 byte, or 0 and
// a scan code), from the KeyboardEvent's `key` (the character or the key's
// name), its `code` (the physical key) and the modifiers. Every key-down is one
// for the game; a key that types nothing (Shift, Ctrl, Alt, Caps Lock alone)
// gives an empty code.
#pragma once

#include <string>
#include <string_view>

namespace kavrek::webkeys {

enum Modifier : int {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  kAltGraph = 8,  // the right Alt of many layouts, which types @, { and \.
};

std::string translate(std::string_view key, std::string_view code, int modifiers);

}  // namespace kavrek::webkeys
