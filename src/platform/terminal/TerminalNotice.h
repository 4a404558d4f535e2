// SPDX-License-Identifier: GPL-2.0-or-later
// The program's notice for the player in the terminal: given from any
// thread, placed by the game's thread beside the game. Where the terminal
// has a row below the game's 24 it goes there, dim; where it has only the
// game's rows it goes in the title (pushed on the terminal's title stack and
// popped again), which the game never uses.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace kavrek::term {

class TerminalNotice {
 public:
  static constexpr int kRow = 25;

  // Any thread. An empty text takes the notice away.
  void set(std::string_view text);
  // The game's thread: takes a text set since the last call; true if there
  // was one (it then needs placing).
  bool take();
  // The screen was cleared: a notice on the row below the game is gone.
  void screenCleared() { onRow_ = false; }
  // The bytes that show the notice in force on a terminal of this size, and
  // take it from where it was shown before. Empty when nothing changes.
  std::string place(int rows, int cols);

 private:
  std::mutex mutex_;
  std::string pending_;
  std::atomic<bool> changed_{false};
  std::string text_;    // the game's thread's copy
  bool onRow_ = false;  // shown on the row below the game
};

}  // namespace kavrek::term
