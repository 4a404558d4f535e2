// SPDX-License-Identifier: GPL-2.0-or-later
// The names of the keys that type no character, as a script of keys and a
// recording write them in braces: {Esc}, {Up}, {Ctrl+Left}, {F5}. One table
// for both, so that what a recording writes a script reads, and back.
#pragma once

#include <string>
#include <string_view>

namespace kavrek::keys {

// The key code of a name such as "Up" or "f5" (not case-sensitive); false if
// there is none. "Shift" is a key that types nothing: an empty code.
bool codeOfName(std::string_view name, std::string& code);

// The name of a key code ("Enter", "F5"), as written in braces; empty for a
// code that has none (an ordinary character, Shift alone).
std::string_view nameOfCode(std::string_view code);

}  // namespace kavrek::keys
