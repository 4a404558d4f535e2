// SPDX-License-Identifier: GPL-2.0-or-later
#include "TmuxSession.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TestTmp.h"

// Starts programs without a shell and, through them, gives each session its own tmux server, told
// apart by its socket path. The constructor makes the folder, the socket path and the
// configuration before it starts the server; from then on each action is one more short-lived tmux
// client that names the same socket. Waiting means asking again: the screen, a file or a tmux
// format is read afresh until it fits or time runs out. The wrapper shell reports through files in
// the session's folder, which is also its working directory.
extern char** environ;

namespace kavrek::testing {
namespace {

// Runs a program with arguments (no shell), returning what it printed. A
// program that leaves a daemon behind (the tmux server) must not keep the
// pipe: `capture` false sends its output nowhere.
std::string run(const std::vector<std::string>& argv, int* status, bool capture = true) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    // The read ends only when no writing end is left open, so the parent has closed its own copy
    // first. Reading comes before waitpid because a child stuck on a full pipe would never exit.
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int st = -1;
  if (rc == 0) waitpid(pid, &st, 0);
  // -1 stands for a program that could not be started or did not exit by itself (killed by a
  // signal).
  if (status) *status = rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// The condition is tried before the clock is looked at, so it runs at least once even with a
// timeout of zero, and once more after the last sleep.
template <class F>
bool poll(std::chrono::milliseconds timeout, F done) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace

// A single quote can't be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool tmuxAvailable() {
  int status = -1;
  run({"tmux", "-V"}, &status);
  return status == 0;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows) {
  std::string tmpl = testTempTemplate("kavrek-tmux");
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
  dir_ = tmpl;
  // The server's socket sits in the session's own folder, not in tmux's
  // shared one, so that runs side by side never meet; where that folder's
  // path is too long for a socket's (108 bytes, a clone at a long path), in
  // a short folder of its own in /tmp.
  socket_ = path("tmux.sock");
  // A path of 106 characters stays in the session's folder; one of 107 moves to the short one.
  if (socket_.size() >= kSocketPathRoom) {
    std::string shortTmpl = "/tmp/kavrek-tmux-XXXXXX";
    if (mkdtemp(shortTmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + shortTmpl);
    socketDir_ = shortTmpl;
    socket_ = socketDir_ + "/tmux.sock";
  }
  {
    // The inner block closes the file, and so flushes it, before tmux reads it.
    std::ofstream conf(path("tmux.conf"));
    conf << "set -g default-shell /bin/sh\n"
            "set -g remain-on-exit on\n"
            "set -g status off\n"
            "set -sg escape-time 10\n"
            "set -g history-limit 0\n";
  }
  setenv("LANG", "C.UTF-8", 1);
  int status = -1;
  run({"tmux", "-u", "-S", socket_, "-f", path("tmux.conf"), "new-session", "-d", "-x", std::to_string(cols),
       "-y", std::to_string(rows), "-c", dir_, command},
      &status, false);
  if (status != 0) throw std::runtime_error("tmux new-session failed");
}

// The server is stopped first, since its socket lies in one of the folders removed next.
TmuxSession::~TmuxSession() {
  tmux({"kill-server"});
  run({"rm", "-rf", dir_}, nullptr);
  if (!socketDir_.empty()) run({"rm", "-rf", socketDir_}, nullptr);
}

// The status is written under another name and renamed last: whoever sees it finds it whole, and
// "after" already written. The final exec keeps the pane's process alive.
std::string TmuxSession::wrapped(const std::string& args) {
  return "stty -g > before; " + shellQuote(gameBinary()) + " " + args +
         " 2> stderr; echo $? > status.tmp; stty -g > after; mv status.tmp status; exec sleep 3600";
}

std::string TmuxSession::tmux(std::initializer_list<std::string_view> args, int* status) const {
  std::vector<std::string> argv = {"tmux", "-u", "-S", socket_};
  for (std::string_view a : args) argv.emplace_back(a);
  return run(argv, status);
}

std::string TmuxSession::screen() const {
  return tmux({"capture-pane", "-p", "-t", "0"});
}

bool TmuxSession::waitFor(std::initializer_list<std::string_view> texts,
                          std::chrono::milliseconds timeout) const {
  return poll(timeout, [&] {
    const std::string s = screen();
    for (std::string_view t : texts) {
      if (s.find(t) == std::string::npos) return false;
    }
    return true;
  });
}

bool TmuxSession::waitForGone(std::string_view text, std::chrono::milliseconds timeout) const {
  return poll(timeout, [&] { return screen().find(text) == std::string::npos; });
}

void TmuxSession::send(std::initializer_list<std::string_view> keys) const {
  for (std::string_view k : keys) tmux({"send-keys", "-t", "0", k});
}

// With -l the text goes in letter by letter: "Enter" is five characters here, but a key in send().
void TmuxSession::type(std::string_view text) const {
  tmux({"send-keys", "-t", "0", "-l", text});
}

void TmuxSession::paste(std::string_view text) const {
  const std::string file = path("paste.txt");
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }
  tmux({"load-buffer", "-b", "kavrek-paste", file});
  tmux({"paste-buffer", "-d", "-b", "kavrek-paste", "-t", "0"});
}

void TmuxSession::resize(int cols, int rows) const {
  tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

// A missing file and an empty one both read as "", so both keep the poll going.
std::optional<std::string> TmuxSession::waitForFile(std::string_view name,
                                                    std::chrono::milliseconds timeout) const {
  std::string contents;
  if (!poll(timeout, [&] {
        contents = readFile(path(name));
        return !contents.empty();
      })) {
    return std::nullopt;
  }
  return contents;
}

std::optional<int> TmuxSession::exitStatus(std::chrono::milliseconds timeout) const {
  const auto s = waitForFile("status", timeout);
  if (!s) return std::nullopt;
  return std::atoi(s->c_str());
}

// The line end tmux prints is cut off, so that callers can compare the value exactly, as
// cursorVisible() does with "1".
std::string TmuxSession::format(std::string_view fmt) const {
  std::string out = tmux({"display-message", "-p", "-t", "0", fmt});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

int TmuxSession::panePid() const {
  return std::atoi(format("#{pane_pid}").c_str());
}

// The kernel lists the children's pids separated by blanks, and the first is taken: "42 43" gives
// 42. The result is 0 if none appears in time.
int TmuxSession::childPid(std::chrono::milliseconds timeout) const {
  const int parent = panePid();
  int child = 0;
  poll(timeout, [&] {
    const std::string p = std::to_string(parent);
    std::istringstream kids(readFile("/proc/" + p + "/task/" + p + "/children"));
    kids >> child;
    return child > 0;
  });
  return child;
}

bool TmuxSession::cursorVisible(std::chrono::milliseconds timeout) const {
  return poll(timeout, [&] { return format("#{cursor_flag}") == "1"; });
}

}  // namespace kavrek::testing
