// SPDX-License-Identifier: GPL-2.0-or-later
// A recording of a game: the clock reading at the start, and each batch of
// key events with the clock tick at which the game took it. As text that a
// person can read and edit:
//
//   kavrek recording 1
//   version 1.0.0
//   start 786520
//   assist
//   language en
//   # ticks since the start, then the keys the game took then
//   31 {Enter}
//   64 3
//   70 {Enter}
//   2210 {Shift}A
//   end 2301
//
// Keys are written as in a script: a character stands for itself (UTF-8),
// keys that type nothing in braces ({Enter}, {Up}, {Shift}, {Space}, {{ for
// a brace, {Code 0 30} for any other code). One line is one batch: the keys
// one wait of the game took together. "end" gives the tick at which the game
// ended, "gone" the tick at which the display went away (a closed window, a
// hung-up terminal), which ends the game there. "assist", before the first
// keys, says the refuelling race's help was on (it changes the game);
// "language" and a tag, there too, the language the game was played in
// where it was not German (the replay shows the same texts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrek::record {

// The layout of the file; a reader refuses any other.
constexpr int kFormat = 1;
// A recording is never larger than this, nor a line longer.
constexpr std::size_t kMaxBytes = 16u << 20;
constexpr std::size_t kMaxLine = 64u << 10;
// The game's own language, which a recording does not name.
constexpr std::string_view kGameLanguage = "de";
// Ticks are counted from the start; the start lies within one day.
constexpr std::int64_t kTicksPerDay = 1'573'040;
constexpr std::int64_t kMaxTicks = std::int64_t{1} << 40;

struct Batch {
  std::int64_t tick = 0;          // since the start
  std::vector<std::string> keys;  // key codes as the keyboard buffer takes them
  friend bool operator==(const Batch&, const Batch&) = default;
};

enum class Ending : std::uint8_t { kNone, kEnded, kGone };

struct Recording {
  std::string version;                  // the program that made it
  std::int64_t startTick = 0;           // the clock at the start, in ticks since midnight
  bool assist = false;                  // the refuelling race's help was on
  std::string language{kGameLanguage};  // the game's texts ("de", "en")
  std::vector<Batch> batches;           // in order, ticks never going back
  Ending ending = Ending::kNone;
  std::int64_t endTick = 0;
  friend bool operator==(const Recording&, const Recording&) = default;
};

// The text of one key code ("\r" gives "{Enter}").
std::string keyText(std::string_view code);
// The first lines of a file, up to the first batch.
std::string headerText(std::string_view version, std::int64_t startTick, bool assist = false,
                       std::string_view language = kGameLanguage);
// One batch as a line, newline included.
std::string batchText(const Batch& batch);
// The last line.
std::string endText(Ending ending, std::int64_t tick);
// The whole recording (what the writer writes piece by piece).
std::string recordingText(const Recording& recording);

// Reads a recording. False, with a one-line reason naming the line, when the
// text is no recording or breaks any rule of the layout.
bool parseRecording(std::string_view text, Recording& out, std::string& error);

// Whether this program (`ours`) replays a recording made by `recorded`: the
// game plays the same within one minor version. False with a reason if not.
bool canReplay(std::string_view recorded, std::string_view ours, std::string& error);

}  // namespace kavrek::record
