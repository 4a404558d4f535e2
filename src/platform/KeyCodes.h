// SPDX-License-Identifier: GPL-2.0-or-later
// Key code strings as the keyboard buffer holds them: one code page 437 byte
// for an ordinary key, or a 0 byte followed by the scan code for a cursor,
// editing or function key.
#pragma once

#include <string>

namespace kavrek::keys {

inline std::string extended(char scan) {
  return std::string{'\0', scan};
}

inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kCtrlC = "\x03";

inline const std::string kUp = extended('H');
inline const std::string kDown = extended('P');
inline const std::string kLeft = extended('K');
inline const std::string kRight = extended('M');
inline const std::string kHome = extended('G');
inline const std::string kEnd = extended('O');
inline const std::string kPageUp = extended('I');
inline const std::string kPageDown = extended('Q');
inline const std::string kIns = extended('R');
inline const std::string kDel = extended('S');
inline const std::string kCtrlLeft = extended('\x73');
inline const std::string kCtrlRight = extended('\x74');
inline const std::string kCtrlEnd = extended('\x75');
inline const std::string kCtrlHome = extended('\x77');
inline const std::string kShiftTab = extended('\x0f');
// Ctrl+Break leaves 0 and 0 in the buffer.
inline const std::string kCtrlBreak = extended('\0');

// F1-F10 are scan codes 59-68 (";" to "D"), F11 and F12 are 133 and 134.
inline std::string function(int n) {
  if (n >= 1 && n <= 10) return extended(static_cast<char>(58 + n));
  return extended(static_cast<char>(n == 11 ? 133 : 134));
}

// The PC keyboard's scan codes that the front ends translate to: one table
// for the terminal, the window and the browser, so that a key gives the same
// code whichever way the game is played.

// The cursor and editing keys: the gray ones, the numeric keypad's with Num
// Lock off, and the keypad's centre key (5).
enum class EditKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Ins, Del, Centre };

// What the enhanced keyboard gives for a cursor or editing key alone, with
// Ctrl and with Alt (Alt wins over Ctrl; Shift changes nothing), as 0 and
// this scan code: Up is 72, Ctrl+Up 141, Alt+Up 152. 0 where the PC gives no
// code (the centre key alone or with Alt).
constexpr int editScan(EditKey key, bool ctrl, bool alt) {
  struct Codes {
    int plain, ctrl, alt;
  };
  constexpr Codes kCodes[] = {
      {0x48, 0x8D, 0x98},  // Up
      {0x50, 0x91, 0xA0},  // Down
      {0x4B, 0x73, 0x9B},  // Left
      {0x4D, 0x74, 0x9D},  // Right
      {0x47, 0x77, 0x97},  // Home
      {0x4F, 0x75, 0x9F},  // End
      {0x49, 0x84, 0x99},  // PageUp
      {0x51, 0x76, 0xA1},  // PageDown
      {0x52, 0x92, 0xA2},  // Ins
      {0x53, 0x93, 0xA3},  // Del
      {0x00, 0x8F, 0x00},  // Centre
  };
  const Codes& c = kCodes[static_cast<int>(key)];
  return alt ? c.alt : ctrl ? c.ctrl : c.plain;
}

// F1-F12 alone, with Shift, with Ctrl and with Alt (Alt wins over Ctrl, Ctrl
// over Shift).
constexpr int functionScan(int n, bool shift, bool ctrl, bool alt) {
  if (n <= 10) {
    if (alt) return 0x68 + n - 1;
    if (ctrl) return 0x5E + n - 1;
    if (shift) return 0x54 + n - 1;
    return 0x3B + n - 1;
  }
  const int k = n - 11;  // 0 or 1
  if (alt) return 0x8B + k;
  if (ctrl) return 0x89 + k;
  if (shift) return 0x87 + k;
  return 0x85 + k;
}

// Alt with a letter gives 0 and the letter key's scan code, by its place on
// the keyboard (`letter` 0 for A ... 25 for Z): Alt+A gives 0 and 30.
constexpr int altLetterScan(int letter) {
  constexpr int kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  return kLetters[letter];
}

// Alt+1 ... Alt+9 give scan codes 120-128, Alt+0 gives 129.
constexpr int altDigitScan(int digit) {
  return digit == 0 ? 0x81 : 0x78 + digit - 1;
}

}  // namespace kavrek::keys
