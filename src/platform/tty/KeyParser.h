// SPDX-License-Identifier: GPL-2.0-or-later
// Turns the bytes a terminal sends into the key events of the PC keyboard:
// UTF-8 text as code page 437 bytes, the legacy escape sequences of cursor,
// editing and function keys, and the progressive keyboard protocol
// ("CSI ... u") with its press, repeat and release events. Pure: bytes and
// their arrival time in, events out, so it can be tested and fuzzed alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::tty {

// One thing the parser recognised.
struct Input {
  enum class Kind {
    Key,               // a key went down (or repeated); `key` holds its code
    Suspend,           // Ctrl+Z: the player wants the shell back for a while
    KeyboardFlags,     // the terminal's answer to the keyboard-protocol query
    DeviceAttributes,  // the terminal's answer to the device-attributes query
    StatusReport,      // a device control string (ESC P ... ESC \\); `text` holds its body
  };
  Kind kind = Kind::Key;
  KeyEvent key;
  int value = 0;     // KeyboardFlags: the flags reported
  std::string text;  // StatusReport: what stood between ESC P and the terminator

  friend bool operator==(const Input& a, const Input& b) {
    return a.kind == b.kind && a.key.code == b.key.code && a.value == b.value && a.text == b.text;
  }
};

class KeyParser {
 public:
  // A lone Esc is told from the start of a sequence by the time that passes
  // without a following byte.
  static constexpr Nanos kEscTimeout = 50'000'000;

  // Takes bytes that arrived at `now` (a monotonic time). A sequence cut
  // between two calls is completed by the next one.
  void feed(std::string_view bytes, Nanos now, std::vector<Input>& out);
  // When an incomplete sequence will be given up, or kForever.
  Nanos deadline() const;
  // Gives up an incomplete sequence whose time has passed: a lone Esc
  // becomes the Esc key, anything else is dropped.
  void expire(Nanos now, std::vector<Input>& out);
  bool idle() const { return state_ == State::Ground; }

 private:
  enum class State { Ground, Esc, Csi, CsiLinux, Ss3, String, StringEsc, Utf8 };

  void byte(unsigned char b, std::vector<Input>& out);
  void ground(unsigned char b, std::vector<Input>& out);
  void dispatchCsi(unsigned char final, std::vector<Input>& out);
  void dispatchSs3(unsigned char final, std::vector<Input>& out);
  void startSequence(State s);
  void endString(std::vector<Input>& out);

  State state_ = State::Ground;
  Nanos lastByte_ = 0;
  std::string params_;  // parameter and intermediate bytes of CSI / SS3
  bool overlong_ = false;
  char32_t utf8Value_ = 0;
  int utf8Need_ = 0;
  char32_t utf8Min_ = 0;
  unsigned char utf8Lead_ = 0;
  int utf8Seen_ = 0;
  std::size_t stringLength_ = 0;
  bool keepString_ = false;  // a device control string: its body is reported
  std::string string_;
};

// The code page 437 key code for a typed Unicode character; empty when the
// character has none (or would be a control code).
std::string codeForCharacter(char32_t cp);

}  // namespace kavrek::tty
