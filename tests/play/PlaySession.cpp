// SPDX-License-Identifier: GPL-2.0-or-later
#include "PlaySession.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace kavrek::testing {
namespace {

// The wrapper of TmuxSession::wrapped(), with the end mark printed after the
// game so that its colours show what the game left the terminal in.
std::string wrapper(const std::string& args) {
  // The order matters: `echo $?` must directly follow the game to catch its status, and the status
  // gets its final name only by the `mv`, after the settings and the mark are written. Whoever
  // sees `status` finds it complete and the rest in place. The closing `sleep` keeps the pane open
  // for reading.
  return "stty -g > before; " + shellQuote(gameBinary()) + " " + args +
         " 2> stderr; echo $? > status.tmp; stty -g > after; printf '%s' " +
         shellQuote(PlaySession::kEndMark) + "; mv status.tmp status; exec sleep 3600";
}

std::string runShell(const std::string& command) {
  // Only standard output comes back; a command that can't be started gives the empty string, and
  // the exit status is dropped.
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Splits UTF-8 text into its characters.
std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: ü is C3 BC, and C3 lies below E0, so 2 bytes. A sequence cut
    // off at the end yields a shorter last piece.
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

// `socket_` asks the running session for its path, so `tmux_` must stay declared before it.
PlaySession::PlaySession(const std::string& args)
    : tmux_(wrapper(args)), socket_(tmux_.format("#{socket_path}")) {}

bool PlaySession::attach() {
  // Once the game draws, the wrapper's `stty` has finished: its one child
  // is the game.
  const auto end = std::chrono::steady_clock::now() + kScreenTimeout;
  while (std::chrono::steady_clock::now() < end) {
    game_ = GameProcess(tmux_.childPid());
    // Until the game runs, the child may be missing or another command, hence the check by name.
    if (game_.name() == "kavrek") {
      notices_ = readFile(tmux_.path("stderr"));
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

bool PlaySession::press(std::string_view key) const {
  // Counted before sending: a quick game could otherwise read the key before the baseline is
  // taken.
  const long long before = game_.bytesRead();
  tmux_.send({key});
  return game_.settled(before, 1, kKeyTimeout);
}

std::string PlaySession::capture(std::string_view flags, int row) const {
  // tmux counts visible rows from 0, so row 5 becomes `-S 4 -E 4`, a single line.
  const std::string r = std::to_string(row - 1);
  return runShell("tmux -u -S " + shellQuote(socket_) + " capture-pane -p " + std::string(flags) +
                  " -t 0 -S " + r + " -E " + r);
}

std::string PlaySession::cells(int row, int col, int count) const {
  // `-N` keeps trailing blanks, so columns stay aligned.
  std::string line = capture("-N", row);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  const std::vector<std::string> chars = characters(line);
  std::string out;
  for (int c = col; c < col + count; ++c) {
    // Columns past the captured text read as blanks, so the result has `count` characters.
    out += static_cast<std::size_t>(c - 1) < chars.size() ? chars[static_cast<std::size_t>(c - 1)] : " ";
  }
  return out;
}

std::string PlaySession::row(int row) const {
  std::string line = capture("", row);
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

int PlaySession::cursorRow() const {
  return std::atoi(tmux_.format("#{cursor_y}").c_str()) + 1;
}
int PlaySession::cursorColumn() const {
  return std::atoi(tmux_.format("#{cursor_x}").c_str()) + 1;
}

std::string PlaySession::colouredRow(int row) const {
  std::string line = capture("-e", row);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

int PlaySession::endMarkRow() const {
  std::istringstream lines(screen());
  std::string line;
  for (int r = 1; std::getline(lines, line); ++r) {
    // The mark is found only if it stands unbroken on one row.
    if (line.find(kEndMark) != std::string::npos) return r;
  }
  return 0;
}

}  // namespace kavrek::testing
