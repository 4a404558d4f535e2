// SPDX-License-Identifier: GPL-2.0-or-later
// The game told in words, for those who listen to it or read it on a braille
// display: what plain text writes and what the browser page announces. Pure
// functions from what the game says it is doing (Activity) to UTF-8 text;
// the brackets keep these words apart from the game's own text. They are
// said in the game's language: German ("de", also for any tag not known
// here) or English ("en").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::words {

// "[Bild: Tankstelle]"; in English "[Picture: petrol station]".
std::string pictureLine(const Picture& picture, std::string_view language = "de");

// A number as a reader of the language says it, with the given decimals and
// a decimal comma in German, a point in English, rounded as the game's
// screen rounds it ("12,3", "-0,5"; "12.3").
std::string number(float value, int decimals = 1, std::string_view language = "de");

// The real time a countdown has left, in words a listener takes in at once:
// "noch etwa 107 Sekunden", "noch etwa 1 Sekunde", "noch weniger als 1
// Sekunde", "die Zeit ist um" (in English "about 107 seconds left", "about 1
// second left", "less than 1 second left", "time is up"); empty for a field
// that counts none down.
std::string secondsWords(float seconds, std::string_view language = "de");

// One field: "Tank: 12,3 von 50 Litern", "Zeit: 52,8, noch etwa 87
// Sekunden"; in English "Tank: 12.3 of 50 litres". A value is never told
// without its unit where it has one.
std::string fieldWords(const Field& field, std::string_view language = "de");

// All of them as one sentence: "Tank: 0,0 von 50 Litern. Zeit: 65,0".
// Empty when there are none.
std::string fieldsSentence(const std::vector<Field>& fields, std::string_view language = "de");

// The cue for a wait that a key ends: "[Taste]" ("[Key]") where any key
// goes on, "[Enter]" where only Enter does; empty for every other wait (a
// typed line has its prompt, the menu and the race their own keys).
std::string_view keyCue(Awaiting awaiting, std::string_view language = "de");

// What an edit of a typed line took away: "[gelöscht: 2]" ("[deleted: 2]"),
// and for blanks only "[gelöscht: Leerzeichen]" ("[deleted: space]").
std::string deletedWords(std::string_view removedUtf8, bool blanks, std::string_view language = "de");
// What a typed line wants, said after its prompt: "[Zahl, dann Enter] "
// ("[Number, then Enter] ") where the game wants a number, else nothing.
std::string lineCue(bool number, std::string_view language = "de");
// The game asks again for a reply it did not take.
std::string_view askedAgain(std::string_view language = "de");

// A menu waiting for its choice, said as a menu: "[Menü: Start, Info,
// Beenden; gewählt: Start; Pfeiltasten wählen, Enter nimmt]" (entries in code
// page 437). Without `keys` the keys that choose are left out ("[Menü:
// Start, Info, Beenden; gewählt: Start]"); without a chosen entry so is its
// part. Empty for a menu without entries.
// In English "[Menu: Start, Info, Quit; chosen: Start; arrow keys choose,
// Enter takes]".
std::string menuLine(const std::vector<std::string>& choices, std::string_view chosen, bool keys,
                     std::string_view language = "de");
// The chosen entry after a move: "[gewählt: Info]" ("[chosen: Info]").
std::string chosenLine(std::string_view chosen, std::string_view language = "de");

}  // namespace kavrek::words
