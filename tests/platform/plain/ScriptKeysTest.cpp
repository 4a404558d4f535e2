// SPDX-License-Identifier: GPL-2.0-or-later
// Scripts as key presses: characters, line ends and the brace forms.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/KeyCodes.h"
#include "platform/plain/ScriptKeys.h"

namespace kavrek::plain {
namespace {

// Feeds scripts to a ScriptKeys decoder and compares the queue of key codes that comes out with
// the expected one. The helper hands the script over in pieces of a chosen size, or whole when the
// size is 0, and calls end() after the last piece, because a brace form still open then has to
// come out as its characters. Both cuts must give the same keys, so the decoder has to keep
// half-read characters and brace forms between calls.
std::deque<std::string> decode(std::string_view script, std::size_t chunk = 0) {
  ScriptKeys d;
  std::deque<std::string> keys;
  if (chunk == 0) chunk = script.size() + 1;
  for (std::size_t i = 0; i < script.size(); i += chunk) d.feed(script.substr(i, chunk), keys);
  d.end(keys);
  return keys;
}

using Keys = std::deque<std::string>;

TEST(ScriptKeys, EachCharacterIsOneKeyAndBracesNameTheOthers) {
  struct Case {
    const char* script;
    Keys keys;
  };
  // A carriage return with a line feed is one Enter, and so is either alone: "1\r\n2\r" gives four
  // keys. A brace form that names no known key, or is broken off, comes out character by
  // character.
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
    EXPECT_EQ(decode(c.script), c.keys);
    // Read a byte at a time, as a slow pipe delivers it: the same keys.
    EXPECT_EQ(decode(c.script, 1), c.keys);
  }
}

TEST(ScriptKeys, BrokenUtf8IsDroppedAndTheRestGoesOn) {
  // C3 opens a two-byte character, but z cannot continue it, so C3 goes and z stays.
  EXPECT_EQ(decode("a\xC3z\xFF"
                   "b"),
            (Keys{"a", "z", "b"}));
}

}  // namespace
}  // namespace kavrek::plain
