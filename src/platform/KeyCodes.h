// SPDX-License-Identifier: GPL-3.0-or-later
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

}  // namespace kavrek::keys
