// SPDX-License-Identifier: GPL-2.0-or-later
// Scripted input: a file or pipe read as key presses. Each character is one
// key (UTF-8 in, the code page 437 byte out; a newline is Enter, CR LF one
// Enter), and keys that type no character are written in braces:
//   {Esc} {Enter} {Tab} {Backspace} {Up} {Down} {Left} {Right} {Home} {End}
//   {PgUp} {PgDn} {Ins} {Del} {F1}..{F12} {Ctrl+Left} {Ctrl+Right}
//   {Ctrl+Home} {Ctrl+End} {Shift+Tab} {Ctrl+C} {Break} {Shift}
// Names are not case-sensitive; {{ types a brace; anything else in braces is
// typed as it stands. The bytes Esc, Backspace (8 or 127), Tab and Ctrl+C
// work as those keys too. Only keys a keyboard gives get through: any other
// control byte, and UTF-8 that is broken or overlong, refuse the script
// from there on, with the line and column where it is (error()).
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace kavrek::plain {

class ScriptKeys {
 public:
  // Takes the next bytes of the script (a character or a brace cut between
  // two calls is completed by the next); appends the keys found.
  void feed(std::string_view bytes, std::deque<std::string>& keys);
  // The script has ended: what is left is typed as it stands.
  void end(std::deque<std::string>& keys);
  // Why the script is refused from some point on (empty while it is not):
  // "line 3, column 7: ...". Nothing after that point is taken.
  const std::string& error() const { return error_; }

 private:
  void byte(unsigned char b, std::deque<std::string>& keys);
  void character(char32_t cp, std::deque<std::string>& keys);
  void closeBrace(std::deque<std::string>& keys);
  void refuse(const std::string& why);

  std::string brace_;  // a brace form being read, "{" included
  bool inBrace_ = false;
  bool afterCr_ = false;
  char32_t utf8_ = 0;
  char32_t utf8Least_ = 0;  // the smallest code point the sequence may give
  int utf8Need_ = 0;
  int line_ = 1;
  int column_ = 0;  // of the character being read
  std::string error_;
};

}  // namespace kavrek::plain
