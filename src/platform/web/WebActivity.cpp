// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/WebActivity.h"

#include <cmath>
#include <cstdlib>

#include "platform/Cp437.h"

namespace kavrek::webactivity {
namespace {

// Writes the game's activity as one JSON object, built by appending to a string in a fixed order
// of keys. Text in the game's code page goes through text(), which converts it to UTF-8 before
// jsonString() quotes and escapes it; fractional values go through number().
std::string text(std::string_view cp437) {
  return jsonString(cp437::toUtf8(cp437));
}

// A number as JSON, to three decimals (the game's values have one); NaN and
// infinities (never expected) become 0.
std::string number(float value) {
  if (!std::isfinite(value)) return "0";
  const long long thousandths = std::llround(static_cast<double>(value) * 1000.0);
  const long long whole = thousandths / 1000;
  long long part = std::llabs(thousandths % 1000);
  // Integer division drops the sign of values between -1 and 0, so it is put back by hand: -0.25
  // gives -250 thousandths, whole 0, and "-0.25".
  std::string out = (thousandths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
  if (part != 0) {
    std::string digits = std::to_string(part);
    // Leading zeros are restored before trailing ones are cut: 0.05 gives 50, then "050", then
    // "05". The part is not zero here, so the trimming stops at a digit.
    digits.insert(0, 3 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += '.' + digits;
  }
  return out;
}

}  // namespace

std::string_view awaitingName(Awaiting awaiting) {
  switch (awaiting) {
    case Awaiting::kNothing: return "nothing";
    case Awaiting::kAnyKey: return "key";
    case Awaiting::kEnter: return "enter";
    case Awaiting::kLine: return "line";
    case Awaiting::kMenu: return "menu";
    case Awaiting::kRace: return "race";
  }
  // Reached only by a value outside the named ones, which is then reported as awaiting nothing.
  return "nothing";
}

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they are copied unchanged, which keeps UTF-8 sequences whole.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string toJson(const Activity& a) {
  std::string out = "{\"awaiting\":";
  out += jsonString(awaitingName(a.awaiting));
  out += ",\"line\":{\"prompt\":" + text(a.line.prompt) + ",\"text\":" + text(a.line.text) +
         ",\"cursor\":" + std::to_string(a.line.cursor) +
         ",\"insert\":" + (a.line.insert ? "true" : "false") + "}";
  out += ",\"highlight\":" + text(a.highlight);
  out += ",\"pictures\":[";
  for (std::size_t i = 0; i < a.pictures.size(); ++i) {
    const Picture& p = a.pictures[i];
    // The comma goes before every element but the first, so an empty list comes out as [] and no
    // comma trails.
    if (i > 0) out += ',';
    out += "{\"name\":" + text(p.name) + ",\"firstRow\":" + std::to_string(p.firstRow) +
           ",\"lastRow\":" + std::to_string(p.lastRow) + "}";
  }
  out += "],\"fields\":[";
  for (std::size_t i = 0; i < a.fields.size(); ++i) {
    const Field& f = a.fields[i];
    if (i > 0) out += ',';
    out += "{\"name\":" + text(f.name) + ",\"value\":" + number(f.value) + ",\"limit\":" + number(f.limit) +
           ",\"unit\":" + text(f.unit) + ",\"row\":" + std::to_string(f.row) +
           ",\"column\":" + std::to_string(f.column) + ",\"width\":" + std::to_string(f.width) + "}";
  }
  out += "],\"passages\":[";
  for (std::size_t i = 0; i < a.passages.size(); ++i) {
    const Passage& p = a.passages[i];
    if (i > 0) out += ',';
    // The language skips the code page conversion that the passage's text gets, so it must already
    // be UTF-8 or plain ASCII.
    out += "{\"text\":" + text(p.text) + ",\"language\":" + jsonString(p.language) +
           ",\"row\":" + std::to_string(p.row) + "}";
  }
  out += "],\"screen\":" + std::to_string(a.screen);
  out += '}';
  return out;
}

}  // namespace kavrek::webactivity
