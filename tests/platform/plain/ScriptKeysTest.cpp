// SPDX-License-Identifier: GPL-2.0-or-later
// Scripts as key presses: characters, line ends and the brace forms.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/KeyCodes.h"
#include "platform/plain/ScriptKeys.h"

namespace kavrek::plain {
namespace {

// Runs `script` through a fresh ScriptKeys in pieces of `chunk` bytes; 0 means all in one piece.
// The decoder and the key list live across the pieces, so a form split between two of them still
// has to come out whole. end() follows the last piece, for only then is it settled that "{Esc"
// gets no closing brace.
std::deque<std::string> decode(std::string_view script, std::size_t chunk = 0) {
  ScriptKeys d;
  std::deque<std::string> keys;
  // The step has to be above zero, or the loop below would never advance. One more than the size
  // takes any script in a single pass.
  if (chunk == 0) chunk = script.size() + 1;
  for (std::size_t i = 0; i < script.size(); i += chunk) d.feed(script.substr(i, chunk), keys);
  d.end(keys);
  return keys;
}

using Keys = std::deque<std::string>;

// Names in braces match in either case, and an unknown name is typed out character by character,
// braces included. "\r\n" counts as one Enter, as does a lone "\r".
TEST(ScriptKeys, EachCharacterIsOneKeyAndBracesNameTheOthers) {
  struct Case {
    const char* script;
    Keys keys;
  };
  const Case cases[] = {
      {"3\n", {"3", keys::kEnter}},
      {"1\r\n2\r", {"1", keys::kEnter, "2", keys::kEnter}},
      {"Bär", {"B", "\x84", "r"}},
      {"ß€", {"\xE1"}},  // the euro sign has no code page 437 byte
      {"{Esc}{up}{DOWN}{Left}{Right}", {keys::kEsc, keys::kUp, keys::kDown, keys::kLeft, keys::kRight}},
      {"{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
       {keys::kHome, keys::kEnd, keys::kPageUp, keys::kPageDown, keys::kIns, keys::kDel}},
      {"{F1}{F10}{F12}", {keys::function(1), keys::function(10), keys::function(12)}},
      {"{Ctrl+Left}{Ctrl+Right}{Ctrl+Home}{Ctrl+End}",
       {keys::kCtrlLeft, keys::kCtrlRight, keys::kCtrlHome, keys::kCtrlEnd}},
      {"{Shift+Tab}{Tab}\t{Backspace}\x7f\b",
       {keys::kShiftTab, keys::kTab, keys::kTab, keys::kBackspace, keys::kBackspace, keys::kBackspace}},
      {"{Ctrl+C}\x03{Break}{Shift}", {keys::kCtrlC, keys::kCtrlC, keys::kCtrlBreak, ""}},
      {"\x1b", {keys::kEsc}},
      {"{{}", {"{", "}"}},
      {"{F13}{Foo}", {"{", "F", "1", "3", "}", "{", "F", "o", "o", "}"}},
      {"{Esc", {"{", "E", "s", "c"}},
      {"{Up\n", {"{", "U", "p", keys::kEnter}},
      {"{abcdefghijklmnopqrstuvwxyz}",
       {"{", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // EXPECT, not ASSERT, so one failing script does not hide the ones after it.
    EXPECT_EQ(decode(c.script), c.keys);
    // Read a byte at a time, as a slow pipe delivers it: the same keys.
    EXPECT_EQ(decode(c.script, 1), c.keys);
  }
}

// Only keys a keyboard gives: a script with anything else is refused from
// there on, with the line and column of the first such character; the keys
// before it are typed.
TEST(ScriptKeys, WhatNoKeyGivesRefusesTheScriptThereWithItsLineAndColumn) {
  // `script` is a std::string because one case holds a NUL, which would end a C string early.
  // `says` need only occur somewhere in the error.
  struct Case {
    const char* what;
    std::string script;
    Keys before;
    const char* says;
  };
  // Columns count characters, not bytes: in "Bä\xC3" the ä takes two bytes, so the stray fourth
  // byte stands at column 3.
  const Case cases[] = {
      {"a NUL byte",
       std::string("1\n2\0x", 5),
       {"1", keys::kEnter, "2"},
       "line 2, column 2: a control character (0)"},
      {"Ctrl+A's byte", "ab\x01", {"a", "b"}, "line 1, column 3: a control character (1)"},
      {"a form feed", "\n\n\f", {keys::kEnter, keys::kEnter}, "line 3, column 1: a control character (12)"},
      {"an overlong Enter", "x\xC0\x8A", {"x"}, "line 1, column 2: a byte that begins no character"},
      {"an overlong ä", "\xE0\x82\x84", {}, "line 1, column 1: a character written in too many bytes"},
      {"a surrogate", "\xED\xA0\x80", {}, "line 1, column 1: a character written in too many bytes"},
      {"a lead byte before a $", "\xC3$", {}, "line 1, column 1: a character cut short"},
      {"a lone continuation byte",
       "ab\n\x84",
       {"a", "b", keys::kEnter},
       "line 2, column 1: a byte that begins"},
      {"a byte never in UTF-8",
       "\xFF"
       "b",
       {},
       "line 1, column 1: a byte that begins no character"},
      {"a character cut off by the end", "Bä\xC3", {"B", "\x84"}, "line 1, column 3: a character cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole first, then byte by byte, which splits multi-byte characters between calls; position
    // and message must not depend on that.
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}}) {
      ScriptKeys d;
      Keys keys;
      const std::size_t step = chunk == 0 ? c.script.size() + 1 : chunk;
      // Feeding goes on after a refusal: the "x" behind the NUL must add no key.
      for (std::size_t i = 0; i < c.script.size(); i += step)
        d.feed(std::string_view(c.script).substr(i, step), keys);
      // Needed before the checks: a lone "\xC3" at the end is known to be cut short only once
      // nothing more can follow.
      d.end(keys);
      EXPECT_EQ(keys, c.before);
      EXPECT_NE(d.error().find(c.says), std::string::npos) << d.error();
    }
  }
  // What a keyboard gives is never refused.
  ScriptKeys d;
  Keys keys;
  // The euro sign yields no key, yet it is skipped without an error.
  d.feed("\t\x1b\x03\b\x7f\r\n{Esc}ä€", keys);
  d.end(keys);
  EXPECT_EQ(d.error(), "");
}

}  // namespace
}  // namespace kavrek::plain
