// SPDX-License-Identifier: GPL-2.0-or-later
// The game told in words, for those who listen to it or read it on a braille
// display: what plain text writes and what the browser page announces. Pure
// functions from what the game says it is doing (Activity) to UTF-8 text;
// the brackets keep these words apart from the game's own text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::words {

// "[Bild: Tankstelle]"
std::string pictureLine(const Picture& picture);

// A number as a German reader says it, with the given decimals and a
// decimal comma, rounded as the game's screen rounds it ("12,3", "-0,5").
std::string number(float value, int decimals = 1);

// The real time a countdown has left, in words a listener takes in at once:
// "noch etwa 107 Sekunden", "noch etwa 1 Sekunde", "noch weniger als 1
// Sekunde", "die Zeit ist um"; empty for a field that counts none down.
std::string secondsWords(float seconds);

// One field: "Tank: 12,3 von 50 Litern", "Zeit: 52,8, noch etwa 87
// Sekunden". A value is never told without its unit where it has one.
std::string fieldWords(const Field& field);

// All of them as one sentence: "Tank: 0,0 von 50 Litern. Zeit: 65,0".
// Empty when there are none.
std::string fieldsSentence(const std::vector<Field>& fields);

// The cue for a wait that a key ends: "[Taste]" where any key goes on,
// "[Enter]" where only Enter does; empty for every other wait (a typed line
// has its prompt, the menu and the race their own keys).
std::string_view keyCue(Awaiting awaiting);
// What a typed line wants, said after its prompt: "[Zahl, dann Enter] "
// where the game wants a number, else nothing.
std::string lineCue(bool number);
// The game asks again for a reply it did not take.
std::string_view askedAgain();

}  // namespace kavrek::words
