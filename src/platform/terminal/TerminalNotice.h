// SPDX-License-Identifier: GPL-2.0-or-later
// The program's notice for the player in the terminal: given from any
// thread, placed by the game's thread where the player sees it whole,
// without disturbing the game.
//
// It is wrapped into lines of the game's width. They go on the rows below
// the game's 24 where the terminal has them (dim); lines that do not fit
// there go, dim as well, on as many rows at the bottom of the game as they
// need, where the game leaves them blank (never the row of the cursor), and
// give way as soon as the
// game writes there. So on a terminal of exactly 24 rows a notice is seen on
// a blank last row too, also where the terminal does not show titles. Where
// it fits nowhere whole, it goes in the title (pushed on the terminal's
// title stack and popped again), and the rows below show its beginning.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::term {

// Where the lines of a notice go: the first `overGame` lines on the game's
// blank bottom rows, the next `below` on the rows below the game; `title`
// when that is not all of them (the rows below then show what fits).
struct NoticeLayout {
  int overGame = 0;
  int below = 0;
  bool title = false;
  friend bool operator==(const NoticeLayout&, const NoticeLayout&) = default;
};

// lines: the notice's lines; rowsBelow: rows the terminal has below the
// game; blankRows: blank rows at the bottom of the game.
NoticeLayout layOutNotice(int lines, int rowsBelow, int blankRows);

class TerminalNotice {
 public:
  static constexpr int kRow = 25;

  // Any thread. An empty text takes the notice away.
  void set(std::string_view text);
  // The game's thread: takes a text set since the last call; true if there
  // was one (it then needs placing).
  bool take();
  // The screen was cleared: what was shown below the game is gone.
  void screenCleared() { shownBelow_.clear(); }
  // The game's frame as it is to be shown on a terminal of `rows` rows, with
  // the lines of the notice that go over its blank bottom rows written in.
  // Called for every frame drawn; place() then follows it.
  void overlay(Screen& frame, int rows);
  // The bytes that show the rest of the notice in force (rows below the
  // game, the title) on a terminal of this size, and take it from where it
  // was shown before. Empty when nothing changes.
  std::string place(int rows, int cols);

 private:
  std::mutex mutex_;
  std::string pending_;
  std::atomic<bool> changed_{false};
  std::string text_;                     // the game's thread's copy
  std::vector<std::string> lines_;       // text_ wrapped to the game's width
  NoticeLayout layout_;                  // as of the last overlay()
  bool gameShown_ = false;               // the last overlay() was for a frame of the game
  std::vector<std::string> shownBelow_;  // what the rows below the game show
  std::string shownTitle_;               // what the title shows (pushed)
};

}  // namespace kavrek::term
