// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/WebKeys.h"

#include <optional>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace kavrek::webkeys {
namespace {

std::string ext(int scan) {
  return keys::extended(static_cast<char>(scan));
}

// The cursor and editing keys. The keypad's keys with Num Lock off have the
// same names.
struct EditKey {
  std::string_view name;
  keys::EditKey key;
};
constexpr EditKey kEditKeys[] = {
    {"ArrowUp", keys::EditKey::Up},     {"ArrowDown", keys::EditKey::Down},
    {"ArrowLeft", keys::EditKey::Left}, {"ArrowRight", keys::EditKey::Right},
    {"Home", keys::EditKey::Home},      {"End", keys::EditKey::End},
    {"PageUp", keys::EditKey::PageUp},  {"PageDown", keys::EditKey::PageDown},
    {"Insert", keys::EditKey::Ins},     {"Delete", keys::EditKey::Del},
};

// Alt with a letter or digit gives 0 and the key's PC scan code, by position.
std::optional<int> altScan(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return keys::altLetterScan(code[3] - 'A');
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return keys::altDigitScan(code[5] - '0');
  }
  return std::nullopt;
}

// The one character `key` names, or nothing if it names a key ("Enter",
// "Shift", "Unidentified") rather than a character.
std::optional<char32_t> singleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (key.size() != len) return std::nullopt;
  char32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1Fu) : len == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(key[k]) & 0x3Fu);
  return cp;
}

}  // namespace

std::string translate(std::string_view key, std::string_view code, int modifiers) {
  const bool shift = (modifiers & kShift) != 0;
  const bool altGraph = (modifiers & kAltGraph) != 0;
  // With AltGr, browsers on some systems also report Ctrl and Alt.
  const bool ctrl = (modifiers & kCtrl) != 0 && !altGraph;
  const bool alt = (modifiers & kAlt) != 0 && !altGraph;

  if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    const std::string_view digits = key.substr(1);
    int n = 0;
    for (char c : digits) n = c >= '0' && c <= '9' && n < 100 ? n * 10 + (c - '0') : 100;
    if (n >= 1 && n <= 12) return ext(keys::functionScan(n, shift, ctrl, alt));
    return {};
  }
  for (const EditKey& k : kEditKeys) {
    if (key == k.name) return ext(keys::editScan(k.key, ctrl, alt));
  }
  // The keypad's centre key with Num Lock off gives a code with Ctrl alone.
  if (key == "Clear") {
    const int scan = keys::editScan(keys::EditKey::Centre, ctrl, alt);
    return scan != 0 ? ext(scan) : std::string{};
  }
  if (key == "Enter") return ctrl ? "\n" : keys::kEnter;
  if (key == "Escape") return keys::kEsc;
  if (key == "Backspace") return ctrl ? "\x7f" : keys::kBackspace;
  if (key == "Tab") return shift ? keys::kShiftTab : keys::kTab;
  // Ctrl+Pause is Ctrl+Break (browsers name it Cancel); Pause alone leaves
  // nothing.
  if (key == "Cancel" || (key == "Pause" && ctrl)) return keys::kCtrlBreak;

  const auto ch = singleCharacter(key);
  if (!ch) return {};  // Shift, Control, CapsLock, Dead, Unidentified, ...
  if (alt) {
    if (auto scan = altScan(code)) return ext(*scan);
    return {};
  }
  if (ctrl) {
    if (*ch >= U'a' && *ch <= U'z') return std::string(1, static_cast<char>(*ch - U'a' + 1));
    if (*ch >= U'A' && *ch <= U'Z') return std::string(1, static_cast<char>(*ch - U'A' + 1));
    if (*ch == U'[') return "\x1b";
    if (*ch == U'\\') return "\x1c";
    if (*ch == U']') return "\x1d";
    return {};
  }
  if (auto byte = cp437::fromUnicode(*ch); byte && *byte >= 0x20)
    return std::string(1, static_cast<char>(*byte));
  return {};
}

}  // namespace kavrek::webkeys
