// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tty/KeyParser.h"

#include <array>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace kavrek::tty {
namespace {

// Runs a state machine, one byte at a time, that turns terminal input into Input records. feed
// first expires a stale sequence, then passes each byte to byte(), which acts on state_: plain
// bytes go to ground, while finished sequences go to dispatchCsi, dispatchSs3 or endString. The
// dispatchers read their numbers through Fields and mostly end in namedKey or codedKey, which
// choose the key code. State survives between calls to feed, so the caller has to call expire once
// deadline() has passed for a lone Esc to come out.
constexpr std::size_t kMaxParams = 48;    // longer CSI parameter strings are junk
constexpr std::size_t kMaxString = 4096;  // longer OSC/DCS strings are junk

// Modifier bits as the terminal reports them (value - 1).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kOtherMods = 8 | 16 | 32;  // Super, Hyper, Meta: no PC key
// Kept out of kOtherMods so that a lock left on does not blank every key; codedKey uses it to
// choose the letter's case.
constexpr int kCapsLock = 64;

// Keys with a scan code of their own: the editing keys, then F1..F12.
enum Named { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Begin, F1 };
// namedKey casts a Named value straight to keys::EditKey, so both enums must keep the same order
// up to Begin.
static_assert(Up == static_cast<int>(keys::EditKey::Up) &&
              PgDn == static_cast<int>(keys::EditKey::PageDown) &&
              Begin == static_cast<int>(keys::EditKey::Centre));

// An empty code still makes an event: a key went down, though it has nothing to type.
void key(std::vector<Input>& out, std::string code) {
  Input in;
  in.key.code = std::move(code);
  out.push_back(std::move(in));
}

void suspend(std::vector<Input>& out) {
  Input in;
  in.kind = Input::Kind::Suspend;
  out.push_back(in);
}

// Alt wins over Ctrl, Ctrl over Shift, as on the PC.
void namedKey(std::vector<Input>& out, int named, int mask) {
  if (mask & kOtherMods) return key(out, {});
  const bool shift = (mask & kShift) != 0;
  const bool ctrl = (mask & kCtrl) != 0;
  const bool alt = (mask & kAlt) != 0;
  // Named follows the order of keys::EditKey up to Begin (the keypad's centre).
  const int scan = named < F1 ? keys::editScan(static_cast<keys::EditKey>(named), ctrl, alt)
                              : keys::functionScan(named - F1 + 1, shift, ctrl, alt);
  // Zero means the key has no code with these modifiers.
  if (scan == 0) return key(out, {});
  key(out, keys::extended(static_cast<char>(scan)));
}

// The final letters the cursor keys, Home, End, Begin and F1-F4 share in
// their CSI and SS3 forms; the lower-case a-d are rxvt's arrows with a
// modifier. -1 for any other letter.
int cursorLetter(unsigned char final) {
  switch (final) {
    case 'A':
    case 'a': return Up;
    case 'B':
    case 'b': return Down;
    case 'C':
    case 'c': return Right;
    case 'D':
    case 'd': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'E': return Begin;
    case 'P':
    case 'Q':
    case 'R':
    // P to S are consecutive, so 'R' gives F1 + 2, which is F3.
    case 'S': return F1 + (final - 'P');
    default: return -1;
  }
}

// Alt with a letter or digit gives 0 and the key's scan code.
std::string altCode(char32_t k) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Scan codes run on along each keyboard row, so only the first of each is needed: 's' is at
  // position 1 of the second row, 30 + 1 = 31.
  static constexpr int kFirst[] = {16, 30, 44};
  if (k >= 'A' && k <= 'Z') k += 32;
  for (int r = 0; r < 3; ++r) {
    // A character beyond ASCII is looked up as 0, since narrowing could turn it into a letter:
    // U+0171 would become 0x71, 'q'.
    const auto pos = kRows[r].find(static_cast<char>(k < 128 ? k : 0));
    if (k < 128 && pos != std::string_view::npos) {
      return keys::extended(static_cast<char>(kFirst[r] + static_cast<int>(pos)));
    }
  }
  // The digit row runs on from 120 for '1' to 128 for '9'; '0', '-' and '=' follow with 129 to
  // 131.
  if (k >= '1' && k <= '9') return keys::extended(static_cast<char>(120 + (k - '1')));
  if (k == '0') return keys::extended(static_cast<char>(129));
  if (k == '-') return keys::extended(static_cast<char>(130));
  if (k == '=') return keys::extended(static_cast<char>(131));
  return {};
}

char32_t upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Latin-1 small letters also lie 32 above their capitals, except 0xF7, the division sign, whose
  // counterpart is the multiplication sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

// Fields of a parameter string: "1;5:2" is {{1},{5,2}}. Missing numbers are -1.
struct Fields {
  std::array<std::array<int, 4>, 4> v{};
  int count = 0;

  explicit Fields(std::string_view s) {
    // -1 keeps a missing number apart from a zero that was really sent.
    for (auto& f : v) f.fill(-1);
    int field = 0;
    int sub = 0;
    count = s.empty() ? 0 : 1;
    for (char c : s) {
      if (c == ';') {
        ++field;
        sub = 0;
        // Fields past the fourth are skipped and not counted, so count never exceeds what v can
        // hold.
        if (field < 4) count = field + 1;
      } else if (c == ':') {
        ++sub;
      } else if (c >= '0' && c <= '9' && field < 4 && sub < 4) {
        int& x = v[static_cast<std::size_t>(field)][static_cast<std::size_t>(sub)];
        if (x < 0) x = 0;
        // Digits stop counting once the value reaches 10'000'000, so it stays below 100'000'000
        // and cannot overflow an int.
        if (x < 10'000'000) x = x * 10 + (c - '0');
      }
    }
  }
  int get(int field, int sub, int fallback) const {
    if (field >= 4 || sub >= 4) return fallback;
    const int x = v[static_cast<std::size_t>(field)][static_cast<std::size_t>(sub)];
    return x < 0 ? fallback : x;
  }
  int mask(int field) const {
    // Modifiers arrive as their bits plus one: 5 gives 4, Ctrl alone. A missing field reads as 1
    // and a sent 0 is clamped, so both mean no modifiers.
    const int m = get(field, 0, 1) - 1;
    return m < 0 ? 0 : m;
  }
  // The event type follows the modifiers after a colon: in "1;5:3" it is 3, a release. When
  // missing it counts as 1, a press.
  bool released(int field) const { return get(field, 1, 1) == 3; }
};

// A key with a Unicode code (or one of the protocol's own codes for keys
// without text), as the keyboard protocol reports it.
void codedKey(std::vector<Input>& out, int code, int shifted, int mask, const Fields* text) {
  // Text sent by the terminal wins over the code and modifiers, as it already reflects the layout:
  // "97;2;65u" types 'A' from the 65. Each character becomes its own event, up to the four that
  // Fields keeps.
  if (text != nullptr && text->get(2, 0, -1) > 0) {
    for (int i = 0; i < 4; ++i) {
      const int cp = text->get(2, i, -1);
      if (cp <= 0) break;
      key(out, codeForCharacter(static_cast<char32_t>(cp)));
    }
    return;
  }
  switch (code) {
    case 27: return key(out, keys::kEsc);
    case 13: return key(out, keys::kEnter);
    case 9: return key(out, (mask & kShift) ? keys::kShiftTab : keys::kTab);
    case 8:
    case 127: return key(out, keys::kBackspace);
    default: break;
  }
  if (code >= 57344 && code <= 63743) {  // keys without text of their own
    if (code >= 57399 && code <= 57408)
      return key(out, std::string(1, static_cast<char>('0' + code - 57399)));
    static constexpr std::string_view kKeypad = "./*-+\r=,";
    if (code >= 57409 && code <= 57416)
      return key(out, std::string(1, kKeypad[static_cast<std::size_t>(code - 57409)]));
    // The order follows the protocol's codes from 57417 (Left) to 57427 (Begin), so entries must
    // not be rearranged.
    static constexpr std::array<int, 11> kKeypadNav = {Left, Right, Up,  Down, PgUp, PgDn,
                                                       Home, End,   Ins, Del,  Begin};
    if (code >= 57417 && code <= 57427)
      return namedKey(out, kKeypadNav[static_cast<std::size_t>(code - 57417)], mask);
    return key(out, {});  // modifiers, locks, F13 and above, media keys
  }
  if (code < 32 || code > 0x10FFFF) return key(out, {});
  const auto k = static_cast<char32_t>(code);
  if (mask & kOtherMods) return key(out, {});
  // Here Ctrl arrives as a modifier on the plain letter, so the keys that ground() makes from
  // control bytes are mapped again by letter.
  if ((mask & kCtrl) && !(mask & kAlt)) {
    const char32_t lower = (k >= 'A' && k <= 'Z') ? k + 32 : k;
    if (lower == 'c') return key(out, keys::kCtrlC);
    if (lower == 'z') return suspend(out);
    if (lower == 'h') return key(out, keys::kBackspace);
    if (lower == 'i') return key(out, keys::kTab);
    if (lower == 'm') return key(out, keys::kEnter);
    if (lower == '[') return key(out, keys::kEsc);
    return key(out, {});
  }
  // Ctrl without Alt has returned above, so Alt is held here and wins over any Ctrl.
  if (mask & (kAlt | kCtrl)) return key(out, altCode(k));
  char32_t ch = k;
  // The terminal's own shifted code is preferred because it knows the layout: "49:33;2u" types
  // '!'. Without one, Shift and Caps Lock cancel each other out, and upper() can raise letters
  // only.
  if ((mask & kShift) && shifted > 0) {
    ch = static_cast<char32_t>(shifted);
  } else if (((mask & kShift) != 0) != ((mask & kCapsLock) != 0)) {
    ch = upper(k);
  }
  key(out, codeForCharacter(ch));
}

}  // namespace

std::string codeForCharacter(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return std::string(1, static_cast<char>(cp));
  if (cp < 0x80) return {};
  const auto b = cp437::fromUnicode(cp);
  if (!b || *b < 0x20 || *b == 0x7F) return {};
  return std::string(1, static_cast<char>(*b));
}

void KeyParser::feed(std::string_view bytes, Nanos now, std::vector<Input>& out) {
  if (bytes.empty()) return;
  // The old sequence must expire before the new bytes are read: an Esc from 60 ms ago followed by
  // '[' is the Esc key and a typed '[', not the start of a CSI.
  expire(now, out);
  // Set after expire(), which measures against the previous arrival; every new batch thus restarts
  // the timeout.
  lastByte_ = now;
  for (char c : bytes) byte(static_cast<unsigned char>(c), out);
}

Nanos KeyParser::deadline() const {
  return state_ == State::Ground ? kForever : lastByte_ + kEscTimeout;
}

void KeyParser::expire(Nanos now, std::vector<Input>& out) {
  if (state_ == State::Ground || now < deadline()) return;
  // ESC O and ESC [ begin sequences but are also what Alt with that key sends, so only silence
  // tells them apart. Once parameters have come it can only be a broken sequence, which is
  // dropped.
  if (state_ == State::Esc) {
    key(out, keys::kEsc);
  } else if (state_ == State::Ss3 && params_.empty()) {
    key(out, altCode('o'));  // Alt+O
  } else if (state_ == State::Csi && params_.empty()) {
    key(out, {});  // Alt+[
  }
  state_ = State::Ground;
}

void KeyParser::startSequence(State s) {
  state_ = s;
  // Sequences can be abandoned midway, so leftovers are cleared on entry rather than on exit.
  params_.clear();
  overlong_ = false;
  stringLength_ = 0;
  keepString_ = false;
  string_.clear();
}

void KeyParser::ground(unsigned char b, std::vector<Input>& out) {
  if (b >= 0x20 && b < 0x7F) return key(out, std::string(1, static_cast<char>(b)));
  switch (b) {
    case 0x1B: return startSequence(State::Esc);
    case '\r':
    case '\n': return key(out, keys::kEnter);
    case 0x08:
    case 0x7F: return key(out, keys::kBackspace);
    case '\t': return key(out, keys::kTab);
    case 0x03: return key(out, keys::kCtrlC);
    case 0x1A: return suspend(out);
    default: break;
  }
  if (b < 0x20) return key(out, {});  // another Ctrl+letter: a key went down, nothing to buffer
  // The lead byte of a UTF-8 sequence; anything else is not valid text.
  if (b >= 0xC2 && b <= 0xDF) {
    // The need counts continuation bytes only; the minimum is the smallest value that requires
    // this length, checked in byte() once the character is complete.
    utf8Need_ = 1, utf8Value_ = b & 0x1Fu, utf8Min_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8Need_ = 2, utf8Value_ = b & 0x0Fu, utf8Min_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8Need_ = 3, utf8Value_ = b & 0x07u, utf8Min_ = 0x10000;
  } else {
    return;
  }
  utf8Lead_ = b;
  utf8Seen_ = 0;
  state_ = State::Utf8;
}

void KeyParser::byte(unsigned char b, std::vector<Input>& out) {
  switch (state_) {
    case State::Ground: return ground(b, out);

    case State::Utf8:
      if ((b & 0xC0) != 0x80) {
        state_ = State::Ground;  // cut short: drop it, take the byte afresh
        return ground(b, out);
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
      // sign.
      utf8Value_ = (utf8Value_ << 6) | (b & 0x3Fu);
      if (++utf8Seen_ < utf8Need_) return;
      state_ = State::Ground;
      // Overlong forms, values beyond Unicode and surrogates vanish without an event: E0 80 AF
      // gives 0x2F, below the minimum of 0x800.
      if (utf8Value_ < utf8Min_ || utf8Value_ > 0x10FFFF || (utf8Value_ >= 0xD800 && utf8Value_ <= 0xDFFF))
        return;
      return key(out, codeForCharacter(utf8Value_));

    case State::Esc:
      switch (b) {
        case '[': return startSequence(State::Csi);
        case 'O': return startSequence(State::Ss3);
        case 'P':
          startSequence(State::String);
          // Must come after startSequence, which clears the flag. The other string kinds are read
          // through to their end but not reported.
          keepString_ = true;
          return;
        case ']':
        case '_':
        case '^':
        case 'X': return startSequence(State::String);
        case 0x1B:
          key(out, keys::kEsc);  // Esc pressed twice
          // The second Esc may itself open a sequence: ESC ESC [ A gives the Esc key and then Up.
          return startSequence(State::Esc);
        default: break;
      }
      state_ = State::Ground;
      if (b >= 0x20 && b < 0x7F) return key(out, altCode(b));
      if (b == 0x7F) return key(out, keys::extended('\x0e'));  // Alt+Backspace
      // A control byte or the start of a UTF-8 character cannot continue an Esc, so the Esc counts
      // as a key and the byte is read afresh.
      key(out, keys::kEsc);
      return ground(b, out);

    case State::Csi:
    case State::Ss3:
      // Has to be tested before the final bytes, since '[' lies in their range and would end the
      // sequence here.
      if (state_ == State::Csi && b == '[' && params_.empty()) return startSequence(State::CsiLinux);
      if (b >= 0x20 && b <= 0x3F) {
        if (params_.size() < kMaxParams) {
          params_ += static_cast<char>(b);
        } else {
          // The rest is still consumed up to the final byte, so that it does not show up as typed
          // text.
          overlong_ = true;
        }
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        // The kind is remembered because state_ is reset before dispatching.
        const State s = state_;
        state_ = State::Ground;
        if (overlong_) return;
        return s == State::Csi ? dispatchCsi(b, out) : dispatchSs3(b, out);
      }
      // A control byte or text inside a sequence: the sequence is broken.
      state_ = State::Ground;
      return ground(b, out);

    case State::CsiLinux:  // the Linux console's F1-F5: ESC [ [ A .. E
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') return namedKey(out, F1 + (b - 'A'), 0);
      if (b < 0x20 || b >= 0x80) return ground(b, out);
      return;

    case State::String:
      if (b == 0x07) {
        endString(out);
      } else if (b == 0x1B) {
        state_ = State::StringEsc;
      } else if (b < 0x20) {
        state_ = State::Ground;
        ground(b, out);
      } else if (++stringLength_ > kMaxString) {
        state_ = State::Ground;
      } else if (keepString_) {
        string_ += static_cast<char>(b);
      }
      return;

    case State::StringEsc:
      if (b == '\\') {
        endString(out);
        return;
      }
      // The Esc was not a terminator, so the string is discarded and this byte is read as the one
      // following a fresh Esc.
      startSequence(State::Esc);
      return byte(b, out);
  }
}

void KeyParser::endString(std::vector<Input>& out) {
  state_ = State::Ground;
  if (!keepString_) return;
  Input in;
  in.kind = Input::Kind::StatusReport;
  in.text = std::move(string_);
  out.push_back(std::move(in));
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  string_.clear();
}

void KeyParser::dispatchCsi(unsigned char final, std::vector<Input>& out) {
  std::string_view p = params_;
  char priv = 0;
  // One leading byte from '<' to '?' marks a private sequence; it is taken off so that the numbers
  // parse the same way.
  if (!p.empty() && p[0] >= '<' && p[0] <= '?') {
    priv = p[0];
    p.remove_prefix(1);
  }
  // Intermediate bytes mark sequences that are no keys.
  for (char c : p) {
    if (c < 0x30 || c == '<' || c == '=' || c == '>' || c == '?') return;
  }
  const Fields f(p);
  if (priv == '?') {
    if (final == 'u') {
      Input in;
      in.kind = Input::Kind::KeyboardFlags;
      in.value = f.get(0, 0, 0);
      out.push_back(in);
    } else if (final == 'c') {
      Input in;
      in.kind = Input::Kind::DeviceAttributes;
      out.push_back(in);
    }
    return;
  }
  if (priv != 0) return;  // mouse reports and other answers

  if (final == 'u') {
    if (f.count == 0 || f.released(1)) return;
    // In "97:65;2u" the code is 97, its shifted form 65 and the mask 1. The fields are passed
    // along for the text in the third one.
    return codedKey(out, f.get(0, 0, 0), f.get(0, 1, -1), f.mask(1), &f);
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (f.count == 0) return;
    const int n = f.get(0, 0, -1);
    // "27;5;99~" is mask 4 and code 99, so Ctrl+C. The third field is the code here, hence no text
    // is passed on.
    if (n == 27 && f.count >= 3) {  // another protocol's form: 27;mods;code~
      if (f.released(1)) return;
      return codedKey(out, f.get(2, 0, 0), -1, f.mask(1), nullptr);
    }
    if (f.released(1)) return;
    int mask = f.mask(1);
    // rxvt tells modifiers by the final byte instead of a parameter: "5^" is Ctrl+PgUp.
    if (final == '^') mask |= kCtrl;
    if (final == '$') mask |= kShift;
    if (final == '@') mask |= kCtrl | kShift;
    int named = -1;
    switch (n) {
      case 1:
      case 7: named = Home; break;
      case 2: named = Ins; break;
      case 3: named = Del; break;
      case 4:
      case 8: named = End; break;
      case 5: named = PgUp; break;
      case 6: named = PgDn; break;
      case 11:
      case 12:
      case 13:
      case 14:
      case 15: named = F1 + (n - 11); break;
      case 17:
      case 18:
      case 19:
      case 20:
      // The numbering skips 16 and 22, so each run has its own offset: 17 is F6, 21 is F10 and 23
      // is F11.
      case 21: named = F1 + 5 + (n - 17); break;
      case 23:
      case 24: named = F1 + 10 + (n - 23); break;
      case 25:
      case 26:
      case 28:
      case 29:
      case 31:
      case 32:
      case 33:
      case 34: return key(out, {});  // F13 and above
      default: return;
    }
    return namedKey(out, named, mask);
  }
  if (f.released(1)) return;
  // The modifiers stand in the second field, so "1;5A" is Ctrl+Up and a bare "A" is plain Up.
  const int mask = f.mask(1);
  if (final == 'G') return namedKey(out, Begin, mask);
  if (final == 'Z') return key(out, keys::kShiftTab);
  // rxvt's lower-case letters are the shifted arrows.
  if (const int named = cursorLetter(final); named >= 0)
    return namedKey(out, named, mask | (final >= 'a' ? kShift : 0));
  // Anything else is a focus report, a cursor report and the like.
}

void KeyParser::dispatchSs3(unsigned char final, std::vector<Input>& out) {
  const Fields f(params_);
  // Some terminals send the modifier alone and others after a 1: ESC O 5 P and ESC O 1;5 P both
  // give Ctrl+F1.
  const int mask = f.count >= 2 ? f.mask(1) : f.mask(0);
  // rxvt's lower-case letters are the arrows with Ctrl.
  if (const int named = cursorLetter(final); named >= 0)
    return namedKey(out, named, mask | (final >= 'a' ? kCtrl : 0));
  switch (final) {
    case 'M': return key(out, keys::kEnter);
    case 'X': return key(out, "=");
    default: break;
  }
  // The numeric keypad in application mode.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  // The finals 'j' to 'y' match the table one to one: 'p' is index 6, which is '0'.
  if (final >= 'j' && final <= 'y')
    return key(out, std::string(1, kKeypad[static_cast<std::size_t>(final - 'j')]));
}

}  // namespace kavrek::tty
