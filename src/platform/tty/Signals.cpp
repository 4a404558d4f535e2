// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tty/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/messages/Messages.h"
#include "platform/tty/Write.h"

namespace kavrek::tty {
namespace {

constexpr std::string_view kPopFlags = "\x1b[<u";
constexpr std::string_view kPopTitle = "\x1b[23;2t";

// Written before the handlers are installed (or only as sig_atomic_t
// flags), read from any thread.
struct Shared {
  termios saved{};
  termios game{};                 // the game's settings (raw), taken again on continuing
  volatile sig_atomic_t raw = 0;  // the terminal holds the game's settings
  volatile sig_atomic_t flagsPushed = 0;
  volatile sig_atomic_t titlePushed = 0;
  volatile sig_atomic_t pending = 0;     // written to the pipe since the last read
  volatile sig_atomic_t canStop = 0;     // a stop would stop the job (see canStop())
  volatile sig_atomic_t endRequest = 0;  // the signal that asked the game to end
  int pipe[2] = {-1, -1};
  char restore[96] = {};
  std::size_t restoreLength = 0;
  bool display = true;  // standard output shows the game's screen
};
Shared g;

// What each signal did before we took it, to put back (and, for a crash, to
// hand on to).
struct Saved {
  struct sigaction action;
  bool installed;
};
std::array<Saved, NSIG> gSaved{};

struct EndingList {
  std::array<int, NSIG> sigs{};
  std::size_t count = 0;
};

const EndingList& endingList() {
  static const EndingList list = [] {
    EndingList l;
    for (int sig :
         {SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,  SIGXCPU,
          SIGXFSZ, SIGPWR,  SIGSTKFLT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS, SIGABRT}) {
      l.sigs[l.count++] = sig;
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && l.count < l.sigs.size(); ++sig) l.sigs[l.count++] = sig;
    return l;
  }();
  return list;
}

// Keys one by one, unechoed, no signals from the keyboard; with a display,
// output untranslated and eight bits a character too.
termios rawSettings(const termios& saved, bool display) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  if (display) {
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
  }
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void notify(char what) {
  g.pending = 1;
  if (g.pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t w = ::write(g.pipe[1], &what, 1);
  }
}

void onNotify(int sig) {
  const int saved = errno;
  notify(sig == SIGWINCH ? 'W' : 'C');
  errno = saved;
}

// The terminal was closed: nothing to show anyone. The game's thread hears
// of it at its next wait and the game ends the usual way (the sound stopped,
// a recording closed), quietly.
void onHangup(int) {
  const int saved = errno;
  notify('H');
  errno = saved;
}

void setDefault(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
}

// The seconds the game has, once asked to end, to close its files: more
// than a stalled reader of the recording and of the transcript may take.
constexpr unsigned kEndGraceSeconds = 5;

// Ended from outside or by a fault: give the terminal back. The first
// request from outside is told to the game's thread, which ends the game
// the usual way (the recording and the transcript closed whole); a second,
// or the alarm when the game takes too long, lets the signal do what it
// does. A fault goes on to whatever handled it before us (a sanitizer's
// report, say); a request to end is never handed to a handler that might
// ignore it, with the terminal already given back.
void onEnding(int sig) {
  restoreTerminal();
  if (!isFault(sig) && g.endRequest == 0 && g.pipe[1] >= 0) {
    const int saved = errno;
    g.endRequest = sig;
    notify('E');
    alarm(kEndGraceSeconds);
    errno = saved;
    return;
  }
  if (isFault(sig) && gSaved[static_cast<std::size_t>(sig)].installed) {
    sigaction(sig, &gSaved[static_cast<std::size_t>(sig)].action, nullptr);
  } else {
    setDefault(sig);
  }
  raise(sig);  // delivered when this handler returns
}

// The terminal in the game's mode again after a stop, unless the game was
// continued in the background (the shell keeps the terminal then; the
// game's thread takes it once it is in front again).
void retakeRaw() {
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &g.game);
  g.raw = 1;
}

// Stops by the stop signal's default action, which the kernel applies to
// the whole process: with `wholeJob` every process of the game's group
// stops with it (as the terminal's own Ctrl+Z would have it), otherwise
// only this one. Returns once continued, with our handler back in place.
void stopByDefault(bool wholeJob) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &dfl, &ours);
  // Within our handler the signal is blocked: let it through.
  sigset_t set;
  sigset_t old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &old);
  if (wholeJob) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

// A stop sent from outside (kill -TSTP): give the terminal back, stop, and
// on continuing take the terminal again at once, so that no key typed then
// meets a terminal that turns Ctrl+C into a signal; the game's thread hears
// of the continue and redraws. Where a stop cannot stop anything it is
// passed over, the terminal kept.
void onStop(int) {
  if (!g.canStop) return;
  const int saved = errno;
  restoreTerminal();
  stopByDefault(/*wholeJob=*/false);
  retakeRaw();
  notify('C');
  errno = saved;
}

// The parent of `pid` as /proc tells it, or -1.
pid_t parentOf(pid_t pid) {
  if (pid == getpid()) return getppid();
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (f == nullptr) return -1;
  char buf[512] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  // pid (name) state ppid ...: the name may hold anything, so read after its last ')'.
  const char* close = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    if (buf[i] == ')') close = buf + i;
  }
  int parent = -1;
  char state = 0;
  if (close == nullptr || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// A process group is orphaned when no member's parent is in another group of
// the same session: no shell is there to continue it, and the kernel
// discards the stops the terminal would send it. The game's own line of
// parents is what is looked at: a wrapper in the game's group (sh -c) is
// passed through to the shell above it.
bool groupOrphaned() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  pid_t pid = getpid();
  for (int depth = 0; depth < 64; ++depth) {
    const pid_t parent = parentOf(pid);
    if (parent <= 0) return true;
    const pid_t parentGroup = getpgid(parent);
    if (parentGroup < 0) return true;
    if (parentGroup != group) return getsid(parent) != session;
    pid = parent;
  }
  return true;
}

// How a signal is taken: told to the game's thread, or a request to stop or
// end (one that whoever started us ignores, under nohup say, stays ignored).
enum class Kind { News, Request };

void install(int sig, void (*handler)(int), int flags, Kind kind) {
  Saved& s = gSaved[static_cast<std::size_t>(sig)];
  if (sigaction(sig, nullptr, &s.action) != 0) return;
  if (kind == Kind::Request && !isFault(sig) && s.action.sa_handler == SIG_IGN) return;
  // While the terminal is given back before the end, nothing else cuts in.
  const bool blockAll = handler == onEnding;
  struct sigaction act {};
  act.sa_handler = handler;
  act.sa_flags = flags;
  if (blockAll) {
    sigfillset(&act.sa_mask);
  } else {
    sigemptyset(&act.sa_mask);
  }
  if (sigaction(sig, &act, nullptr) == 0) s.installed = true;
}

}  // namespace

bool isFault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP ||
         sig == SIGSYS || sig == SIGABRT;
}

std::span<const int> endingSignals() {
  const EndingList& l = endingList();
  return {l.sigs.data(), l.count};
}

bool startSignals(const termios& saved, std::string_view restoreBytes, std::string& error, bool display) {
  if (restoreBytes.size() > sizeof g.restore) {
    error = messages::tr("internal error: the terminal's restore sequence is too long");
    return false;
  }
  if (g.pipe[0] < 0 && pipe2(g.pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = messages::format("cannot set up waiting: %s", std::strerror(errno));
    return false;
  }
  g.saved = saved;
  g.game = rawSettings(saved, display);
  g.display = display;
  if (!restoreBytes.empty()) std::memcpy(g.restore, restoreBytes.data(), restoreBytes.size());
  g.restoreLength = restoreBytes.size();

  install(SIGWINCH, onNotify, SA_RESTART, Kind::News);
  install(SIGCONT, onNotify, SA_RESTART, Kind::News);
  install(SIGTSTP, onStop, SA_RESTART, Kind::Request);
  g.canStop = canStop() ? 1 : 0;
  install(SIGHUP, onHangup, 0, Kind::Request);
  for (int sig : endingSignals()) install(sig, onEnding, 0, Kind::Request);
  // A terminal that went away is told by the write's EPIPE or EIO.
  signal(SIGPIPE, SIG_IGN);
  // Should anything end the process without the front end's shutdown, the
  // terminal still comes back.
  static const bool atExitHook = std::atexit([] { restoreTerminal(); }) == 0;
  (void)atExitHook;
  return true;
}

bool startEndingSignals(std::string& error) {
  if (g.pipe[0] < 0 && pipe2(g.pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = messages::format("cannot set up waiting: %s", std::strerror(errno));
    return false;
  }
  g.display = false;
  install(SIGHUP, onHangup, 0, Kind::Request);
  for (int sig : endingSignals()) install(sig, onEnding, 0, Kind::Request);
  return true;
}

void stopSignals() {
  for (std::size_t sig = 0; sig < gSaved.size(); ++sig) {
    Saved& s = gSaved[sig];
    if (s.installed) sigaction(static_cast<int>(sig), &s.action, nullptr);
    s.installed = false;
  }
  const int w = g.pipe[1];
  g.pipe[1] = -1;
  for (int fd : {g.pipe[0], w}) {
    if (fd >= 0) ::close(fd);
  }
  g.pipe[0] = -1;
  g.pending = 0;
}

int signalPipe() {
  return g.pipe[0];
}

bool signalPending() {
  return g.pending != 0;
}

SignalNews readSignalNews() {
  SignalNews news;
  g.pending = 0;
  char buf[64];
  for (;;) {
    const ssize_t n = g.pipe[0] < 0 ? -1 : ::read(g.pipe[0], buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'W') news.resized = true;
      if (buf[i] == 'C') news.continued = true;
      if (buf[i] == 'H') news.hungUp = true;
      if (buf[i] == 'E') news.endRequested = true;
    }
    if (static_cast<std::size_t>(n) < sizeof buf) break;  // emptied: no read to see EAGAIN
  }
  return news;
}

void enterRaw() {
  tcsetattr(STDIN_FILENO, TCSANOW, &g.game);
  g.raw = 1;
}

bool isRaw() {
  return g.raw != 0;
}

void setFlagsPushed(bool pushed) {
  g.flagsPushed = pushed ? 1 : 0;
}

bool flagsPushed() {
  return g.flagsPushed != 0;
}

void setTitlePushed(bool pushed) {
  g.titlePushed = pushed ? 1 : 0;
}

bool titlePushed() {
  return g.titlePushed != 0;
}

void restoreTerminal() {
  if (!g.raw) return;
  g.raw = 0;
  if (!g.display) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g.saved);
    return;
  }
  // CAN ends any sequence a frame cut short by the signal left open.
  writeAll(STDOUT_FILENO, "\x18", 1);
  if (g.flagsPushed) {
    writeAll(STDOUT_FILENO, kPopFlags.data(), kPopFlags.size());
    g.flagsPushed = 0;
  }
  if (g.titlePushed) {
    writeAll(STDOUT_FILENO, kPopTitle.data(), kPopTitle.size());
    g.titlePushed = 0;
  }
  writeAll(STDOUT_FILENO, g.restore, g.restoreLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &g.saved);
}

bool writeScreen(std::string_view bytes) {
  if (bytes.empty() || !g.raw) return true;
  const bool ok = writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
  if (!g.raw && g.display) {
    // Given back while this was written: the restore may have come before
    // the rest of it. CAN, then the display's state and the cursor's place
    // once more (the flags and the title were popped, and stay so).
    writeAll(STDOUT_FILENO, "\x18", 1);
    writeAll(STDOUT_FILENO, g.restore, g.restoreLength);
  }
  return ok;
}

int endingRequest() {
  return g.endRequest;
}

void endAsAsked() {
  const int sig = g.endRequest;
  if (sig == 0) return;
  alarm(0);
  restoreTerminal();
  setDefault(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

bool canStop() {
  const Saved& s = gSaved[SIGTSTP];
  const bool ignored = !s.installed && s.action.sa_handler == SIG_IGN;
  return !ignored && !groupOrphaned();
}

void stopJob() {
  // Asked again each time: the shell that started the game may have gone.
  g.canStop = canStop() ? 1 : 0;
  if (!g.canStop) return;
  restoreTerminal();
  // Our handler would stop this process only, and the rest of the job
  // would run on without the terminal.
  stopByDefault(/*wholeJob=*/true);
  retakeRaw();
}

}  // namespace kavrek::tty
