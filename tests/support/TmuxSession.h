// SPDX-License-Identifier: GPL-2.0-or-later
// Drives a real program in a real terminal: a detached tmux session on a
// private server, with keys sent and the screen read back the way a player
// would see it. Every wait polls with a timeout; nothing sleeps a fixed time.
//
//   TmuxSession s(TmuxSession::wrapped());          // the game, --mute
//   ASSERT_TRUE(s.waitFor({"-- Menü --"})) << s.screen();
//   s.send({"Enter"});                               // Start
//   s.type("3");
//   s.send({"Enter"});
//   ...
//   EXPECT_EQ(s.exitStatus(), 0);
//   EXPECT_EQ(readFile(s.path("before")), readFile(s.path("after")));  // stty -g
//
// Link the target kavrek_test_support to use it from another test folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "GameBinary.h"

namespace kavrek::testing {

using namespace std::chrono_literals;

// `s` in single quotes for the shell, any single quotes in it kept.
std::string shellQuote(std::string_view s);
bool tmuxAvailable();

class TmuxSession {
 public:
  // Starts `command` (run by /bin/sh) in a new session of cols x rows. The
  // session has its own server, socket and scratch directory.
  explicit TmuxSession(const std::string& command, int cols = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The game run under a wrapper shell that records `stty -g` before and
  // after and the exit status; stderr goes to a file. The pane stays open
  // afterwards, showing what the game left on the screen.
  static std::string wrapped(const std::string& args = "--mute");

  // The pane's text, one line per row (UTF-8, trailing blanks trimmed).
  std::string screen() const;
  // Polls until the screen contains every one of the texts.
  bool waitFor(std::initializer_list<std::string_view> texts,
               std::chrono::milliseconds timeout = 5000ms) const;
  bool waitForGone(std::string_view text, std::chrono::milliseconds timeout = 5000ms) const;
  // Keys by tmux name ("Down", "Enter", "C-z") or literal text.
  void send(std::initializer_list<std::string_view> keys) const;
  void type(std::string_view text) const;
  // Pastes the text at once, as a terminal pastes the clipboard.
  void paste(std::string_view text) const;
  void resize(int cols, int rows) const;

  // A file in the session's scratch directory.
  std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }
  // Polls until the file exists and is not empty; returns its contents.
  std::optional<std::string> waitForFile(std::string_view name,
                                         std::chrono::milliseconds timeout = 5000ms) const;
  // The exit status recorded by the wrapper (128 + n for signal n).
  std::optional<int> exitStatus(std::chrono::milliseconds timeout = 5000ms) const;

  // The pane's process and its first child (the game under the wrapper).
  int panePid() const;
  int childPid(std::chrono::milliseconds timeout = 5000ms) const;
  // Polls until the terminal shows the cursor (the terminal may still be
  // reading the program's last output when the program has ended).
  bool cursorVisible(std::chrono::milliseconds timeout = 3000ms) const;
  std::string format(std::string_view fmt) const;  // tmux display -p

 private:
  std::string tmux(std::initializer_list<std::string_view> args, int* status = nullptr) const;

  // Room for a socket's path, its terminating zero left out (sun_path).
  static constexpr std::size_t kSocketPathRoom = 107;
  std::string socket_;
  std::string socketDir_;  // a short folder for the socket, where dir_ is too long
  std::string dir_;
};

// Reads a whole file (empty when missing).
std::string readFile(const std::string& path);

}  // namespace kavrek::testing
