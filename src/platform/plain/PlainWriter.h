// SPDX-License-Identifier: GPL-2.0-or-later
// The game's screen told as lines of plain text, for a screen reader, a
// braille display, a pipe or a transcript file. It sees what a front end
// sees: each screen the game shows, with what the game says it is doing (the
// wait it shows it for, the typed line, the pictures and the labelled
// numbers). From that it writes what a listener needs to hear:
//  - a new screen (most of its rows replaced): its rows in order, trailing
//    blanks trimmed, blank rows between them kept as empty lines;
//  - a picture: one line naming it ("[Bild: Tankstelle]"), in place of its
//    rows; text the game writes over it is told as text;
//  - the labelled numbers (the race's litres and time left): as a sentence,
//    "Tank: 12,3 von 50 Litern. Zeit: 52,8", when they first show, then at a
//    calm pace (every ten seconds while they change), whenever new text
//    appears (each urging) and when they leave the screen;
//  - a row that changes later: the changed part again, once;
//  - a typed line: its prompt left open, so that what the player types
//    follows it on the same line; edits are told as they are made
//    ("12[gelöscht: 2]"), and the line ends when the game takes it;
//  - a wait that a key ends: a short cue of which key goes on, "[Taste]" for
//    any key, "[Enter]" where only Enter does;
//  - a menu waiting for its choice: its entries, the chosen one and the keys
//    that choose, "[Menü: Start, Info, Beenden; gewählt: Start; Pfeiltasten
//    wählen, Enter nimmt]", once; then a move says only the entry now
//    chosen, "[gewählt: Info]", not the rows the highlight moved over.
// Everything is UTF-8 with no control character but the line feed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::plain {

struct WriterOptions {
  // Say "[Taste]" or "[Enter]" where the game waits for a key (and how a
  // menu's entry is chosen).
  bool cues = true;
  // Write pictures as the characters they are drawn with instead of their
  // names.
  bool pictures = false;
  // A row changing again within this time of its last change is taken as a
  // running field...
  Nanos steady = kSecond;
  // ...and printed at most this often while it runs.
  Nanos pace = 5 * kSecond;
  // The labelled numbers are told at most this often while they change.
  Nanos fieldPace = 10 * kSecond;
  // The language of the game, which plain text's own words follow ("de":
  // "[Bild: …]", "[Taste]"; "en": "[Picture: …]", "[Key]").
  std::string language = "de";
};

// The text follows the game's clock, which moves in whole ticks: what is
// written never hangs on where within a tick a frame or a wait came, so a
// game played again from its recording gives the same text. The writer is
// handed the start of the tick (textTime), and what it holds back is written
// at the first tick start at or after it is due (textDue).
constexpr Nanos textTime(Nanos now) {
  return tickStart(tickAt(now));
}
constexpr Nanos textDue(Nanos due) {
  if (due == kForever) return kForever;
  const Nanos start = textTime(due);
  return start == due ? due : tickStart(tickAt(due) + 1);
}

class PlainWriter {
 public:
  explicit PlainWriter(WriterOptions options = {}) : options_(options) {}

  // The game shows `screen` at time `now`, doing `activity`. Appends the
  // text to write to `out`.
  void frame(const Screen& screen, const Activity& activity, Nanos now, std::string& out);
  // The game took a key: the next wait for a key is cued again, even one
  // that goes on as before (a key that was not the one it waits for).
  void keyTaken() { cueGiven_ = false; }
  // When held-back changes are next due to be written (kForever: none are).
  Nanos due() const;
  // Writes the held-back changes that are due by `now`.
  void tick(Nanos now, std::string& out);
  // A message of the program's own, as a line of its own: "[kavrek: ...]".
  void notice(std::string_view text, std::string& out);
  // The game is over: everything held back, and the last line ended.
  void finish(std::string& out);

 private:
  static constexpr int kRows = Screen::kRows;
  using Rows = std::array<std::string, kRows>;

  // The rows a typed line takes (0-based, first to last; -1 for none).
  struct LineRows {
    int first = -1;
    int last = -1;
    bool has(int r) const { return r >= first && r <= last; }
  };

  Rows textRows(const Screen& screen, const Activity& activity) const;
  void echo(const std::string& typed, std::string& out);
  // The rows are those of the screen before, or of the screen as its
  // prompt first asked, outside the typed line.
  bool sameScreen(const Rows& rows, LineRows lineRows) const;
  void scrollIfShifted(const Rows& rows);
  void printScreen(const Rows& rows, const Activity& activity, LineRows lineRows, Nanos now,
                   std::string& out);
  bool printChanges(const Rows& rows, LineRows lineRows, bool flushAll, Nanos now, std::string& out);
  void printUpdate(int r, const std::string& text, Nanos now, std::string& out);
  void namePictures(const Activity& activity, std::string& out);
  void tellFields(Nanos now, bool force, std::string& out);
  void flushHeld(Nanos now, bool force, std::string& out);
  void lineStart(std::string& out);
  void line(std::string_view utf8, std::string& out);
  void put(std::string_view utf8, std::string& out);

  WriterOptions options_;
  bool started_ = false;
  std::uint32_t screenNumber_ = 0;      // Activity::screen of the screen being told
  Rows latest_{};                       // the rows of the last screen seen (code page 437, trimmed)
  Rows shown_{};                        // the rows as the listener last heard them
  std::array<Nanos, kRows> changed_{};  // when each row last changed
  std::array<Nanos, kRows> printed_{};  // when each row was last written
  std::array<bool, kRows> running_{};
  std::array<bool, kRows> inPicture_{};  // rows a named picture takes

  bool atLineStart_ = true;
  bool lastLineEmpty_ = true;  // nothing written yet counts as a break
  bool cueGiven_ = false;

  // The pictures named so far on this screen.
  std::vector<std::string> named_;
  // The labelled numbers: the sentence as it stands, as last told, and when.
  std::string fields_;
  std::string fieldsTold_;
  Nanos fieldsToldAt_ = 0;

  // The open typed line: its prompt and what of the typed text has been
  // echoed.
  bool open_ = false;
  std::string prompt_;
  std::string promptSaid_;  // the prompt as said (with what it wants), UTF-8
  std::string echoed_;
  // The last reply Enter took: its prompt and the screen it was typed on,
  // so that the game asking again is said as such.
  std::string takenPrompt_;
  std::uint32_t takenScreen_ = 0;
  bool askedAgain_ = false;      // the screen was drawn again unchanged for it
  bool saidSinceTaken_ = false;  // the game wrote something after it (its own re-prompt)
  Rows asking_{};                // the rows as they were when the prompt was first opened

  // The menu waiting on this screen: said as a menu once, then each entry
  // chosen after a move.
  bool menuSaid_ = false;
  std::uint32_t menuScreen_ = 0;  // the screen it was said on
  std::string chosenSaid_;        // the chosen entry as last said (code page 437)
};

// A row's code page 437 text as UTF-8 (the controls shown as their
// graphics, so no control byte can come out).
std::string rowUtf8(std::string_view cp437Text);

}  // namespace kavrek::plain
