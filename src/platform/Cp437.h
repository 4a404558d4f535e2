// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437, the character set of the game's texts, and Unicode: the
// front ends show each byte as its Unicode character, and a character typed
// on a modern keyboard arrives as its code page 437 byte.
//
// The game's texts are written in UTF-8 in the source and reach code page 437
// one way only: the "…"_cp literal, converted while compiling. A character
// that code page 437 lacks is a compile error there, never a '?' at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kavrek::cp437 {

namespace detail {

inline constexpr std::array<char32_t, 256> kTable = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// One UTF-8 sequence at text[i]: its code point and length, or -1 and 1
// for a byte that begins no well-formed sequence (a lone continuation byte,
// a lead byte whose continuation bytes are missing or are no continuation
// bytes, an overlong form, a surrogate, past U+10FFFF): the next byte is
// then read on its own, so "\xC3$" is a broken character and a '$'.
constexpr std::pair<long, std::size_t> decodeUtf8(std::string_view text, std::size_t i) {
  const auto b = static_cast<std::uint8_t>(text[i]);
  if (b < 0x80) return {b, 1};
  std::size_t len = 0;
  long cp = 0;
  long least = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, least = 0x10000;
  } else {
    return {-1, 1};
  }
  if (i + len > text.size()) return {-1, 1};
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<std::uint8_t>(text[i + k]);
    if ((c & 0xC0) != 0x80) return {-1, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1, 1};
  return {cp, len};
}

}  // namespace detail

// The Unicode code point shown for a byte (0 shows as a blank, the control
// range 1-31 and 127 as the PC's graphic characters).
constexpr char32_t toUnicode(std::uint8_t byte) {
  return detail::kTable[byte];
}

// The byte for a code point, if code page 437 has it.
constexpr std::optional<std::uint8_t> fromUnicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  for (int b = 128; b < 256; ++b) {
    if (detail::kTable[static_cast<std::size_t>(b)] == cp) return static_cast<std::uint8_t>(b);
  }
  // Unicode's own letters for the few that code page 437 draws alike.
  if (cp == 0x03B2) return 225;  // Greek beta, often typed for sharp s
  return std::nullopt;
}

// UTF-8 encoding of one code point.
std::string utf8(char32_t cp);
// A whole code page 437 string as UTF-8.
std::string toUtf8(std::string_view bytes);
// UTF-8 from outside (typed, or a test's expectation) as code page 437;
// characters it lacks become '?'.
std::string fromUtf8(std::string_view text);

// A string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// The code page 437 bytes of a literal, made while compiling.
template <std::size_t N>
struct Converted {
  std::array<char, N> bytes{};
  std::size_t size = 0;
};

template <Utf8Literal S>
consteval auto convert() {
  constexpr std::size_t n = sizeof(S.text);
  Converted<n> out;
  const std::string_view text(S.text, n - 1);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [cp, len] = detail::decodeUtf8(text, i);
    i += len;
    const auto byte = cp < 0 ? std::nullopt : fromUnicode(static_cast<char32_t>(cp));
    // Not a constant expression: the text holds a character that code page
    // 437 does not have (or broken UTF-8).
    if (!byte) throw "a character of this text is not in code page 437";
    out.bytes[out.size++] = static_cast<char>(*byte);
  }
  return out;
}

template <Utf8Literal S>
inline constexpr Converted<sizeof(S.text)> kConverted = convert<S>();

}  // namespace kavrek::cp437

namespace kavrek {
// "Menü"_cp: a text written in UTF-8 in the source, as its code page 437
// bytes (a view of storage made while compiling).
template <cp437::Utf8Literal S>
constexpr std::string_view operator""_cp() {
  return std::string_view(cp437::kConverted<S>.bytes.data(), cp437::kConverted<S>.size);
}
}  // namespace kavrek
