// SPDX-License-Identifier: GPL-2.0-or-later
// The game's screen told as lines of plain text, for a screen reader, a
// braille display, a pipe or a transcript file. It sees only what a front
// end sees: the screen each time the game is about to wait, and how long the
// wait may last. From that it writes what a listener needs to hear:
//  - a new screen (most of its rows replaced): its rows in order, trailing
//    blanks trimmed, blank rows between them kept as empty lines;
//  - a row that changes later: the changed part again, once;
//  - a prompt (the game waits for a key with the cursor shown after text on
//    its row): left open, so that what the player types follows it on the
//    same line; edits of the typed text are told, never the whole row again;
//  - rows that keep changing (a countdown, a counter): at most every few
//    seconds, when they come to rest, whenever new text appears, and when the
//    game waits for a key;
//  - a wait for any key with no prompt on screen: a short cue of its own.
// Everything is UTF-8 with no control character but the line feed.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace kavrek::plain {

struct WriterOptions {
  // Say "[Taste]" where the game waits for any key.
  bool cues = true;
  // A row changing again within this time of its last change is taken as a
  // running field...
  Nanos steady = kSecond;
  // ...and printed at most this often while it runs.
  Nanos pace = 5 * kSecond;
};

// The front end's own words, kept apart from the game's text by brackets.
inline constexpr std::string_view kKeyCue = "[Taste]";

class PlainWriter {
 public:
  explicit PlainWriter(WriterOptions options = {}) : options_(options) {}

  // The game is about to wait until `deadline` (kForever: for a key) at time
  // `now`, showing `screen`. Appends the text to write to `out`.
  void frame(const Screen& screen, Nanos now, Nanos deadline, std::string& out);
  // A typed line is open (its keys are best seen one frame each).
  bool typing() const { return open_; }
  // When held-back changes are next due to be written (kForever: none are).
  Nanos due() const;
  // Writes the held-back changes that are due by `now`.
  void tick(Nanos now, std::string& out);
  // A key arrived (its code): the next wait for a key is cued again, and
  // Enter ends a typed line.
  void keyArrived(std::string_view code, std::string& out);
  // A message of the program's own, as a line of its own: "[kavrek: ...]".
  void notice(std::string_view text, std::string& out);
  // The game is over: everything held back, and the last line ended.
  void finish(std::string& out);

 private:
  static constexpr int kRows = Screen::kRows;
  using Rows = std::array<std::string, kRows>;

  bool continueTyping(const Screen& screen, const Rows& rows, std::string& out);
  void scrollIfShifted(const Rows& rows);
  bool isNewScreen(const Rows& rows) const;
  void printScreen(const Rows& rows, int promptRow, Nanos now, std::string& out);
  void printChanges(const Rows& rows, int promptRow, bool flushAll, Nanos now, std::string& out);
  void printUpdate(int r, const std::string& text, Nanos now, std::string& out);
  void openPrompt(const Screen& screen, Nanos now, std::string& out);
  void flushHeld(Nanos now, bool force, std::string& out);
  void lineStart(std::string& out);
  void line(std::string_view utf8, std::string& out);
  void put(std::string_view utf8, std::string& out);

  WriterOptions options_;
  bool started_ = false;
  Rows latest_{};                       // the rows of the last screen seen (code page 437, trimmed)
  Rows shown_{};                        // the rows as the listener last heard them
  std::array<Nanos, kRows> changed_{};  // when each row last changed
  std::array<Nanos, kRows> printed_{};  // when each row was last written
  std::array<bool, kRows> running_{};

  bool atLineStart_ = true;
  bool lastLineEmpty_ = true;  // nothing written yet counts as a break
  bool cueGiven_ = false;

  // The open prompt: where typing starts (an offset into the screen), the
  // prompt's text before it, and what of the typed text has been echoed.
  bool open_ = false;
  int promptRow_ = 0;  // 0-based
  int typeStart_ = 0;
  std::string prompt_;
  std::string echoed_;
};

// A row's code page 437 text as UTF-8 (the controls shown as their
// graphics, so no control byte can come out).
std::string rowUtf8(std::string_view cp437Text);

}  // namespace kavrek::plain
