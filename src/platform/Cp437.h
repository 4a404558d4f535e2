// Code page 437, the character set of the game's texts, and Unicode: the
// front ends show each byte as its Unicode character, and a character typed
// on a modern keyboard arrives as its code page 437 byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrek::cp437 {

// The Unicode code point shown for a byte (0 shows as a blank, the control
// range 1-31 and 127 as the PC's graphic characters).
char32_t toUnicode(std::uint8_t byte);
// The byte for a code point, if code page 437 has it.
std::optional<std::uint8_t> fromUnicode(char32_t cp);
// UTF-8 encoding of one code point.
std::string utf8(char32_t cp);
// A whole code page 437 string as UTF-8.
std::string toUtf8(std::string_view bytes);
// A UTF-8 string as code page 437; characters it lacks become '?'.
// For writing the game's texts readably in the source.
std::string fromUtf8(std::string_view text);

}  // namespace kavrek::cp437

namespace kavrek {
// "Menü"_cp: a text written in UTF-8 in the source, as code page 437 bytes.
inline std::string operator""_cp(const char* text, std::size_t size) {
  return cp437::fromUtf8(std::string_view(text, size));
}
}  // namespace kavrek
