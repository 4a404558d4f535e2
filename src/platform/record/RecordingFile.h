// SPDX-License-Identifier: GPL-2.0-or-later
// A recording of a game: the clock reading at the start, each batch of key
// events with the wait of the game that took it and its clock tick, and
// checks of what the game showed. As text that a person can read:
//
//   kavrek recording 2
//   version 1.0.0
//   start 786520
//   assist
//   language en
//   # the wait that took keys, its tick since the start, the keys; = checks
//   = 0 0 1 5d0c2a91
//   3 31 {Enter}
//   = 3 31 2 0b7e44f3
//   9 64 3
//   12 70 {Enter}
//   4018 2210 {Shift}A
//   end 4096 2301 9 77c10e2a
//
// Keys are written as in a script: a character stands for itself (UTF-8),
// keys that type nothing in braces ({Enter}, {Up}, {Shift}, {Space}, {{ for
// a brace, {Code 0 30} for the extended keys that have no name). One line is
// one batch: the keys one wait of the game took together, the wait numbered
// as Trace.h counts them. A line "@ W T" says that wait W took no key and
// ended with the clock at tick T, later than its deadline (or, for a poll,
// than the clock before it): the game came back to it late, busy in real
// time (a paste taken key by key in the race), and saw the clock move. A line "= W T S D" checks, after wait
// W at tick T, the game's screen number S and the digest D of what it has shown (each new screen, and every
// kCheckEvery waits); it may come amid wait W, before the keys W takes. "end" gives the wait, tick, screen
// and digest at which the game ended, "gone" the same for the moment the display went away (a closed window,
// a hung-up terminal), which ends the game there. "assist", before the first keys, says the refuelling race's
// help was on (it changes the game); "language" and a tag, there too, the
// language the game was played in where it was not German (the replay
// shows the same texts).
//
// Layout 1 (kavrek 1.0's first recordings) has no wait numbers and no
// checks: "T keys" and "end T"; it is still read and replayed by its ticks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrek::record {

// The layout written; a reader takes it and kFirstFormat, and refuses any other.
// (Every change to the layout goes here, with a new number.)
constexpr int kFormat = 2;
constexpr int kFirstFormat = 1;
// A check of what was shown at least every this many waits.
constexpr std::uint64_t kCheckEvery = 256;
// A recording is never larger than this, nor a line longer.
constexpr std::size_t kMaxBytes = 16u << 20;
constexpr std::size_t kMaxLine = 64u << 10;
// The game's own language, which a recording does not name.
constexpr std::string_view kGameLanguage = "de";
// Ticks are counted from the start; the start lies within one day.
constexpr std::int64_t kTicksPerDay = 1'573'040;
constexpr std::int64_t kMaxTicks = std::int64_t{1} << 40;

struct Batch {
  std::uint64_t wait = 0;  // the wait that took them (0 in layout 1)
  std::int64_t tick = 0;   // since the start
  // Key codes as the keyboard buffer takes them; none: a line "@ W T", the
  // wait took nothing and ended at that tick (layout 2).
  std::vector<std::string> keys;
  friend bool operator==(const Batch&, const Batch&) = default;
};

// What the game showed at a moment: after wait `wait` (0: before the
// first), at `tick`, on its screen number `screen`, all it showed so far
// summed up in `digest` (see ShownDigest).
struct Check {
  std::uint64_t wait = 0;
  std::int64_t tick = 0;
  std::uint32_t screen = 0;
  std::uint32_t digest = 0;
  // Where it stands among the batches: after this many of them (a check
  // may come amid a wait, before the keys that wait takes).
  std::size_t batchesBefore = 0;
  friend bool operator==(const Check&, const Check&) = default;
};

enum class Ending : std::uint8_t { kNone, kEnded, kGone };

struct Recording {
  int format = kFormat;                 // the layout it was read from
  std::string version;                  // the program that made it
  std::int64_t startTick = 0;           // the clock at the start, in ticks since midnight
  bool assist = false;                  // the refuelling race's help was on
  std::string language{kGameLanguage};  // the game's texts ("de", "en")
  std::vector<Batch> batches;           // in order, ticks never going back
  std::vector<Check> checks;            // in order
  Ending ending = Ending::kNone;
  std::int64_t endTick = 0;
  Check end;  // where it ended (layout 2; its tick is endTick)
  friend bool operator==(const Recording&, const Recording&) = default;
};

// The text of one key code ("\r" gives "{Enter}").
std::string keyText(std::string_view code);
// The first lines of a file, up to the first batch.
std::string headerText(std::string_view version, std::int64_t startTick, bool assist = false,
                       int format = kFormat, std::string_view language = kGameLanguage);
// One batch as a line, newline included.
std::string batchText(const Batch& batch, int format = kFormat);
// One check as a line.
std::string checkText(const Check& check);
// The last line (layout 2: with where it ended).
std::string endText(Ending ending, const Check& at);
std::string endText(Ending ending, std::int64_t tick);  // layout 1
// The whole recording (what the writer writes piece by piece).
std::string recordingText(const Recording& recording);

// Reads a recording. False, with a one-line reason naming the line, when the
// text is no recording or breaks any rule of the layout.
bool parseRecording(std::string_view text, Recording& out, std::string& error);

// Whether this program (`ours`) replays a recording made by `recorded`: the
// game plays the same within one minor version. False with a reason if not.
bool canReplay(std::string_view recorded, std::string_view ours, std::string& error);

}  // namespace kavrek::record
