// SPDX-License-Identifier: GPL-2.0-or-later
// The built game played in tmux the way a person plays it: keys sent one at
// a time, each after the game has taken the one before and waits again, and
// the screen read back as text, as cells and with its colours.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

#include "GameProcess.h"
#include "TmuxSession.h"

namespace kavrek::testing {

// Generous limits: a poll returns as soon as its screen is there, and the
// sanitizer build is several times slower.
inline constexpr std::chrono::milliseconds kScreenTimeout = 20s;
inline constexpr std::chrono::milliseconds kKeyTimeout = 10s;

class PlaySession {
 public:
  // The game started with `args` (run in the session's scratch directory).
  explicit PlaySession(const std::string& args = "--mute");

  TmuxSession& tmux() { return tmux_; }
  const TmuxSession& tmux() const { return tmux_; }
  std::string screen() const { return tmux_.screen(); }
  bool waitFor(std::initializer_list<std::string_view> texts,
               std::chrono::milliseconds timeout = kScreenTimeout) const {
    return tmux_.waitFor(texts, timeout);
  }

  // Finds the game's process once its first screen is up.
  bool attach();
  const GameProcess& game() const { return game_; }
  // What the game wrote on stderr before its first screen.
  const std::string& notices() const { return notices_; }

  // Sends one key (a tmux key name of a one-byte key: "Space", "Enter",
  // "Escape", "C-c", or a letter) and waits until the game has read it and
  // sleeps in its next wait.
  bool press(std::string_view key) const;
  // Types text at once, without waiting (replies at a prompt; the refuelling
  // bursts).
  void type(std::string_view text) const { tmux_.type(text); }

  // `count` cells of a row from column `col` (both from 1), as UTF-8.
  std::string cells(int row, int col, int count) const;
  // The text of one row, trailing blanks trimmed.
  std::string row(int row) const;
  // The cursor, rows and columns from 1.
  int cursorRow() const;
  int cursorColumn() const;
  // One row with its colours as tmux keeps them (capture-pane -e).
  std::string colouredRow(int row) const;

  // After the game: the wrapper prints this mark at the cursor in whatever
  // colours the game left current.
  static constexpr std::string_view kEndMark = "<kavrek-ended>";
  // The row the mark stands on, or 0.
  int endMarkRow() const;

 private:
  std::string capture(std::string_view flags, int row) const;

  TmuxSession tmux_;
  std::string socket_;
  GameProcess game_;
  std::string notices_;
};

}  // namespace kavrek::testing
