// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/plain/ScriptKeys.h"

#include <utility>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"
#include "platform/messages/Messages.h"

namespace kavrek::plain {
namespace {

// Longer than any name: a brace that runs on is no brace form.
constexpr std::size_t kLongestBrace = 16;

}  // namespace

// A sequence, a brace or a CR that one call leaves open lives on in the members, so the bytes may
// be split anywhere. The error is tested before each byte: keys found ahead of the bad one stay in
// `keys`, and the rest is skipped.
void ScriptKeys::feed(std::string_view bytes, std::deque<std::string>& keys) {
  for (char c : bytes) {
    if (!error_.empty()) return;
    byte(static_cast<unsigned char>(c), keys);
  }
}

void ScriptKeys::end(std::deque<std::string>& keys) {
  // character() calls this too, to give up on a brace; utf8Need_ is 0 by then, so only the brace
  // part below acts.
  if (utf8Need_ > 0 && error_.empty()) refuse(messages::tr("a character cut short (broken UTF-8)"));
  utf8Need_ = 0;
  if (!error_.empty()) return;
  if (inBrace_) {
    inBrace_ = false;
    for (char c : brace_) keys.emplace_back(1, c);
    brace_.clear();
  }
}

void ScriptKeys::refuse(const std::string& why) {
  error_ = messages::format("line %d, column %d: %s", line_, column_, why.c_str());
}

void ScriptKeys::byte(unsigned char b, std::deque<std::string>& keys) {
  if (utf8Need_ > 0) {
    if ((b & 0xC0) != 0x80) {
      refuse(messages::tr("a character cut short (broken UTF-8)"));
      return;
    }
    // Each further byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 | 0x29 = 0xE9.
    utf8_ = (utf8_ << 6) | (b & 0x3F);
    if (--utf8Need_ > 0) return;
    // E0 80 AF would give 0x2F, below the 0x800 that three bytes must reach, so it is refused as
    // overlong; surrogates are refused as well.
    if (utf8_ < utf8Least_ || utf8_ > 0x10FFFF || (utf8_ >= 0xD800 && utf8_ <= 0xDFFF)) {
      refuse(messages::tr("a character written in too many bytes or none at all (broken UTF-8)"));
      return;
    }
    character(utf8_, keys);
    return;
  }
  // Counted on the first byte only, so a column is a character, and an error in a later byte names
  // the character it belongs to.
  ++column_;
  if (b < 0x80) {
    // Control bytes: only those of the keys that type them.
    if (b < 0x20 && b != '\n' && b != '\r' && b != '\t' && b != 0x08 && b != 0x1B && b != 0x03) {
      refuse(
          messages::format("a control character (%d) that no key types; keys that type nothing go in braces",
                           static_cast<int>(b)));
      return;
    }
    character(b, keys);
    if (b == '\n') {
      ++line_;
      column_ = 0;
    }
  } else if (b >= 0xC2 && b <= 0xDF) {
    utf8_ = b & 0x1F, utf8Need_ = 1, utf8Least_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8_ = b & 0x0F, utf8Need_ = 2, utf8Least_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8_ = b & 0x07, utf8Need_ = 3, utf8Least_ = 0x10000;
  } else {
    // C0 and C1 land here because they could only begin overlong forms, F5 and up because they
    // would pass 0x10FFFF.
    refuse(messages::tr("a byte that begins no character (broken UTF-8)"));
  }
}

void ScriptKeys::character(char32_t cp, std::deque<std::string>& keys) {
  const bool cr = cp == '\r';
  if (cp == '\n' && afterCr_) {  // CR LF is one Enter
    afterCr_ = false;
    return;
  }
  afterCr_ = cr;
  if (inBrace_) {
    // Only directly after the opening brace; a later "{" is collected like any other character.
    if (cp == '{' && brace_ == "{") {
      inBrace_ = false;
      brace_.clear();
      keys.emplace_back("{");
      return;
    }
    if (cp == '}') {
      closeBrace(keys);
      return;
    }
    if (cp < 0x80 && cp >= 0x20 && brace_.size() < kLongestBrace) {
      brace_ += static_cast<char>(cp);
      return;
    }
    // The collected characters become keys first, then the one that broke the form goes on below
    // as a key of its own: "{ab" and a newline give {, a, b, Enter.
    end(keys);  // not a brace form after all: typed as it stands
  }
  if (cp == '{') {
    inBrace_ = true;
    brace_.assign(1, '{');
    return;
  }
  if (cp == '\n' || cp == '\r') {
    keys.push_back(keys::kEnter);
  } else if (cp == 127 || cp == 8) {
    keys.push_back(keys::kBackspace);
  } else if (cp < 0x80) {
    keys.emplace_back(1, static_cast<char>(cp));
  } else if (auto b = cp437::fromUnicode(cp); b && *b >= 0x80) {
    keys.emplace_back(1, static_cast<char>(*b));
  }
}

void ScriptKeys::closeBrace(std::deque<std::string>& keys) {
  inBrace_ = false;
  std::string code;
  // brace_ holds "{" but not the closing "}", which is why the fallback adds that one by hand.
  if (keys::codeOfName(std::string_view(brace_).substr(1), code)) {
    keys.push_back(std::move(code));
  } else {
    for (char c : brace_) keys.emplace_back(1, c);
    keys.emplace_back("}");
  }
  brace_.clear();
}

}  // namespace kavrek::plain
