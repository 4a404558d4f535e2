// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 <-> Unicode.
#include "platform/Cp437.h"

namespace kavrek::cp437 {

std::string utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 takes two bytes: 0xC0 | 3 gives 0xC3, then 0x80 | 0x29 gives 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<std::uint8_t>(c);
    // Printable ASCII stands for itself; 127 is left to the table, which shows it as U+2302, and 0
    // comes out as a blank.
    out += b >= 0x20 && b < 0x7F ? std::string(1, c) : utf8(toUnicode(b));
  }
  return out;
}

std::string fromUtf8(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [cp, len] = detail::decodeUtf8(text, i);
    // len is at least 1, so the loop ends; a four-byte lead near the end may carry i past it.
    i += len;
    const auto byte = cp < 0 ? std::nullopt : fromUnicode(static_cast<char32_t>(cp));
    // A sequence without a byte gives one '?', control characters such as a newline included.
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

}  // namespace kavrek::cp437
