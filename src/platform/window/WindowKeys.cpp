// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/WindowKeys.h"

#include <optional>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace kavrek::windowkeys {
namespace {

using Kind = KeyMeaning::Kind;

KeyMeaning code(std::string c) {
  return KeyMeaning{Kind::Code, std::move(c)};
}
KeyMeaning ext(int scan) {
  return code(keys::extended(static_cast<char>(scan)));
}

// The cursor and editing keys, gray and on the numeric keypad.
struct EditKey {
  SDL_Keycode sym;
  SDL_Keycode keypad;  // the same key on the numeric keypad (Num Lock off)
  keys::EditKey key;
};
constexpr EditKey kEditKeys[] = {
    {SDLK_UP, SDLK_KP_8, keys::EditKey::Up},         {SDLK_DOWN, SDLK_KP_2, keys::EditKey::Down},
    {SDLK_LEFT, SDLK_KP_4, keys::EditKey::Left},     {SDLK_RIGHT, SDLK_KP_6, keys::EditKey::Right},
    {SDLK_HOME, SDLK_KP_7, keys::EditKey::Home},     {SDLK_END, SDLK_KP_1, keys::EditKey::End},
    {SDLK_PAGEUP, SDLK_KP_9, keys::EditKey::PageUp}, {SDLK_PAGEDOWN, SDLK_KP_3, keys::EditKey::PageDown},
    {SDLK_INSERT, SDLK_KP_0, keys::EditKey::Ins},    {SDLK_DELETE, SDLK_KP_PERIOD, keys::EditKey::Del},
};

// The PC scan codes of the letter and digit keys, by position, for Alt
// combinations (Alt+A gives 0 and 30).
std::optional<int> altScan(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return keys::altLetterScan(sc - SDL_SCANCODE_A);
  // SDL numbers the digit keys 1 ... 9, 0, as they lie on the keyboard.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return keys::altDigitScan(sc - SDL_SCANCODE_1 + 1);
  if (sc == SDL_SCANCODE_0) return keys::altDigitScan(0);
  return std::nullopt;
}

bool isModifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

}  // namespace

KeyMeaning translateKeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on many layouts: it types characters (@, {, \).
  const bool altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  const bool alt = (mod & KMOD_LALT) != 0 && !altGr;
  const bool numLock = (mod & KMOD_NUM) != 0;

  if (isModifier(sym)) return {};

  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    const int n = static_cast<int>(sym - SDLK_F1) + 1;
    return ext(keys::functionScan(n, shift, ctrl, alt));
  }
  for (const EditKey& k : kEditKeys) {
    const bool keypadAsCursor = sym == k.keypad && (!numLock || shift);
    if (sym == k.sym || keypadAsCursor) return ext(keys::editScan(k.key, ctrl, alt));
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return code(ctrl ? "\n" : keys::kEnter);
    case SDLK_ESCAPE: return code(keys::kEsc);
    case SDLK_BACKSPACE: return code(ctrl ? "\x7f" : keys::kBackspace);
    case SDLK_TAB: return shift ? code(keys::kShiftTab) : code(keys::kTab);
    case SDLK_PAUSE:
      // Ctrl+Break; Pause alone holds the PC and leaves nothing.
      return ctrl ? code(keys::kCtrlBreak) : KeyMeaning{};
    case SDLK_KP_5:
      // The keypad's centre key gives a code with Ctrl alone (Num Lock off).
      if (!numLock) {
        const int scan = keys::editScan(keys::EditKey::Centre, ctrl, alt);
        return scan != 0 ? ext(scan) : KeyMeaning{};
      }
      break;
    default: break;
  }
  if (alt) {
    if (auto scan = altScan(scancode)) return ext(*scan);
    return {};
  }
  if (ctrl && !altGr && sym >= SDLK_a && sym <= SDLK_z) {
    return code(std::string(1, static_cast<char>(sym - SDLK_a + 1)));
  }
  if (ctrl && !altGr) {
    switch (sym) {
      case SDLK_LEFTBRACKET: return code("\x1b");
      case SDLK_BACKSLASH: return code("\x1c");
      case SDLK_RIGHTBRACKET: return code("\x1d");
      default: return {};
    }
  }
  // Keys that type: letters, digits, punctuation, the keypad with Num Lock,
  // layout letters such as ä. Their character comes with the text event.
  if ((sym >= 32 && sym < 127) || (sym >= 128 && sym < 0x40000000) ||
      (sym >= SDLK_KP_DIVIDE && sym <= SDLK_KP_PERIOD)) {
    return KeyMeaning{Kind::Text, {}};
  }
  return {};
}

std::vector<std::string> textCodes(const char* utf8) {
  std::vector<std::string> out;
  const std::string text = utf8 ? utf8 : "";
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + len > text.size()) break;
    char32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1Fu) : len == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += len;
    if (auto byte = cp437::fromUnicode(cp)) out.emplace_back(1, static_cast<char>(*byte));
  }
  return out;
}

bool isFullscreenToggle(SDL_Keycode sym, Uint16 mod) {
  if (sym == SDLK_F11) return true;
  const bool alt = (mod & KMOD_ALT) != 0;
  return alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER);
}

}  // namespace kavrek::windowkeys
