// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own messages (why there is no sound, a terminal too small,
// an option it does not know) in the player's language: written in English,
// translated with gettext, chosen by LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
// The game's own texts never pass through here.
#pragma once

#include <string>
#include <type_traits>

namespace kavrek::messages {

// Takes the player's locale from the environment, except for numbers, which
// stay as the game prints them, and finds the translations. Called once, at
// the start of main.
void setUp();

// The language the player chose for the game (--lang): the messages follow
// it instead of the locale ("en": the English texts; another tag: its
// translation, where there is one). Called after setUp().
void useLanguage(const char* tag);

// The message in the player's language (the English text where there is no
// translation). The result lives as long as the program.
const char* tr(const char* english);

// tr() of a message with printf conversions (%s, %d; %1$s for a translation
// that puts them in another order), filled in.
template <typename... Args>
std::string format(const char* english, Args... args);

// tr() of a message that counts something: `one` or `other`, in the
// player's language by its rules for plurals (German and English: one for
// 1, the other for every other number), chosen by `count`.
const char* trCount(const char* one, const char* other, unsigned long count);

// format() of a message that counts something: trCount(), filled in (the
// count is among `args` where the message shows it).
template <typename... Args>
std::string formatCount(const char* one, const char* other, unsigned long count, Args... args);

std::string formatTranslated(const char* translated, ...);

template <typename... Args>
std::string format(const char* english, Args... args) {
  static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>)&&...),
                "pass strings as const char* (c_str())");
  return formatTranslated(tr(english), args...);
}

template <typename... Args>
std::string formatCount(const char* one, const char* other, unsigned long count, Args... args) {
  static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>)&&...),
                "pass strings as const char* (c_str())");
  return formatTranslated(trCount(one, other, count), args...);
}

}  // namespace kavrek::messages

// Marks a message for translation where it is only named (in a table); tr()
// translates it where it is used.
#define KAVREK_N_(text) text
