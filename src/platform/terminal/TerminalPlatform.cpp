// The game in the terminal it was started from: raw mode on standard input,
// the cell screen drawn with VT sequences on standard output (only what
// changed), keys parsed into PC key codes, blinking done in software, and the
// terminal given back as it was on every way out, signals and crashes
// included.
#include "platform/terminal/TerminalPlatform.h"

#include <fcntl.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/terminal/KeyParser.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TerminalWrite.h"

namespace kavrek {
namespace {

using term::Input;

constexpr Nanos kMilli = 1'000'000;
// How long to wait for the terminal's answers to our queries.
constexpr Nanos kQueryTimeout = 100 * kMilli;
// Flags of the keyboard protocol we ask for: unambiguous codes (1), press,
// repeat and release events (2), the shifted key (4), every key as a code,
// modifiers alone included (8), and the text a key types (16), so that the
// keyboard layout decides what a shifted key gives.
constexpr std::string_view kPushFlags = "\x1b[>31u";
constexpr std::string_view kPopFlags = "\x1b[<u";
constexpr std::string_view kQuery = "\x1b[?u\x1b[c";
// On the Linux console the modifier keys can be read directly; while the
// game waits they are looked at this often.
constexpr Nanos kShiftPoll = 40 * kMilli;

// What the signal handlers need. Written before the handlers are installed
// (or only as sig_atomic_t flags), read from any thread.
struct SignalShared {
  termios saved{};
  volatile sig_atomic_t raw = 0;          // the terminal is in our mode
  volatile sig_atomic_t flagsPushed = 0;  // keyboard protocol flags pushed
  int pipeWrite = -1;                     // tells the game's thread about a signal
  char restore[96] = {};                  // everything but the flags pop
  std::size_t restoreLength = 0;
};
SignalShared g;

struct SavedAction {
  int sig;
  struct sigaction action;
  bool installed;
};
SavedAction gSaved[] = {
    {SIGWINCH, {}, false}, {SIGCONT, {}, false}, {SIGTSTP, {}, false}, {SIGTERM, {}, false},
    {SIGINT, {}, false},   {SIGQUIT, {}, false}, {SIGHUP, {}, false},  {SIGSEGV, {}, false},
    {SIGABRT, {}, false},  {SIGBUS, {}, false},  {SIGFPE, {}, false},  {SIGILL, {}, false},
    {SIGTRAP, {}, false},  {SIGSYS, {}, false},
};

const struct sigaction* previousAction(int sig) {
  for (const SavedAction& s : gSaved) {
    if (s.sig == sig) return &s.action;
  }
  return nullptr;
}

bool writeAll(const char* p, std::size_t n) {
  return term::writeAll(STDOUT_FILENO, p, n);
}

// Gives the terminal back; async-signal-safe.
void restoreTerminal() {
  if (!g.raw) return;
  g.raw = 0;
  // CAN ends any sequence a frame cut short by the signal left open.
  writeAll("\x18", 1);
  if (g.flagsPushed) {
    writeAll(kPopFlags.data(), kPopFlags.size());
    g.flagsPushed = 0;
  }
  writeAll(g.restore, g.restoreLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &g.saved);
}

void notify(char what) {
  if (g.pipeWrite >= 0) {
    [[maybe_unused]] const ssize_t w = ::write(g.pipeWrite, &what, 1);
  }
}

void onNotify(int sig) {
  const int saved = errno;
  notify(sig == SIGWINCH ? 'W' : 'C');
  errno = saved;
}

// Terminated from outside, or a crash: restore, then let the signal do what
// it does by default (a crash goes on to whatever handled it before us, such
// as a sanitizer's report; a request to end is never handed to a handler
// that might ignore it, with the terminal already given back).
void onFatal(int sig) {
  restoreTerminal();
  const struct sigaction* prev = previousAction(sig);
  if (sig == SIGTERM || sig == SIGINT || sig == SIGQUIT || prev == nullptr) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
  } else {
    sigaction(sig, prev, nullptr);
  }
  raise(sig);  // delivered when this handler returns
}

// The terminal was closed: nothing to show anyone. The game's thread hears
// of it at its next wait and the game ends the usual way (the sound stopped,
// a recording closed), quietly.
void onHangup(int) {
  const int saved = errno;
  notify('H');
  errno = saved;
}

// Ctrl+Z (arriving as a key, since the terminal does not raise signals in
// raw mode) or a stop sent from outside: give the terminal back, stop, and
// on continuing have the game's thread take the terminal again.
void onStop(int) {
  const int saved = errno;
  restoreTerminal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until continued
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  notify('C');
  errno = saved;
}

void install(int sig, void (*handler)(int), int flags) {
  for (SavedAction& s : gSaved) {
    if (s.sig != sig) continue;
    struct sigaction act {};
    act.sa_handler = handler;
    act.sa_flags = flags;
    sigemptyset(&act.sa_mask);
    sigaction(sig, nullptr, &s.action);
    // A signal ignored by whoever started us (nohup) stays ignored.
    if ((sig == SIGHUP || sig == SIGINT || sig == SIGQUIT || sig == SIGTERM) &&
        s.action.sa_handler == SIG_IGN)
      return;
    sigaction(sig, &act, nullptr);
    s.installed = true;
  }
}

void uninstallAll() {
  for (SavedAction& s : gSaved) {
    if (s.installed) sigaction(s.sig, &s.action, nullptr);
    s.installed = false;
  }
}

Nanos monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

timespec toTimespec(Nanos span) {
  if (span < 0) span = 0;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(span / kSecond);
  ts.tv_nsec = static_cast<long>(span % kSecond);
  return ts;
}

bool contains(const char* s, const char* what) {
  return s != nullptr && std::strstr(s, what) != nullptr;
}

class TerminalPlatform final : public Platform {
 public:
  ~TerminalPlatform() override {
    shutdown();
    for (int fd : {wakeFd_, pipe_[0], pipe_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool open(std::string& error);

  Nanos now() override { return monotonic() - monoStart_ + dayOffset_; }

  void present(const Screen& screen) override {
    serviceSignals();
    model_ = screen;
    haveModel_ = true;
    draw();
  }

  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;

  void wake() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);
  }

  void shutdown() override {
    if (!open_) return;
    open_ = false;
    popFlags();
    restoreTerminal();
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys meant for the game stay out of the shell
    uninstallAll();
    g.pipeWrite = -1;
  }

 private:
  void enterRaw();
  void readSize();
  void draw();
  void output(std::string_view bytes);
  void readInput(std::vector<KeyEvent>& out);
  void take(std::vector<KeyEvent>& out);
  int consoleShiftState() const;
  void checkConsoleShift(std::vector<KeyEvent>& out);
  void serviceSignals();
  void popFlags();
  void terminalGone();

  bool open_ = false;
  int wakeFd_ = -1;
  int pipe_[2] = {-1, -1};
  Nanos monoStart_ = 0;
  Nanos dayOffset_ = 0;
  term::KeyParser parser_;
  std::vector<Input> inputs_;
  std::vector<KeyEvent> early_;  // keys typed while we asked the terminal
  term::RenderOptions options_;
  bool keyboardProtocol_ = false;
  bool consoleShift_ = false;  // the Linux console tells the modifier keys' state
  int lastShift_ = 0;
  int cols_ = 80;
  int rows_ = 24;
  Screen model_{};
  bool haveModel_ = false;
  Screen shown_{};
  bool shownValid_ = false;
  bool shownBlinkOn_ = true;
  bool noticeShown_ = false;
  bool gone_ = false;  // the terminal hung up or went away
};

bool TerminalPlatform::open(std::string& error) {
  if (tcgetattr(STDIN_FILENO, &g.saved) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0 || pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot set up waiting: ") + std::strerror(errno);
    return false;
  }

  // The clock: monotonic, counted from the local midnight of today.
  monoStart_ = monotonic();
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  tm local{};
  localtime_r(&real.tv_sec, &local);
  dayOffset_ =
      static_cast<Nanos>((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * kSecond + real.tv_nsec;

  const char* termName = std::getenv("TERM");
  const char* colourTerm = std::getenv("COLORTERM");
  const bool linuxConsole = termName != nullptr && std::strncmp(termName, "linux", 5) == 0;
  options_.cursor = linuxConsole ? term::CursorStyle::LinuxConsole : term::CursorStyle::Vt;
  if (contains(colourTerm, "truecolor") || contains(colourTerm, "24bit")) {
    options_.colours = term::ColourMode::TrueColour;
  } else if (contains(termName, "256color")) {
    options_.colours = term::ColourMode::Palette256;
  } else {
    options_.colours = term::ColourMode::Ansi16;
  }

  // What puts the terminal back: default colours and cursor, line wrapping
  // on, the cursor visible below the game's last row.
  std::string restore = "\x1b[0m";
  restore += linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  restore += "\x1b[?7h\x1b[?25h\x1b[24;1H\r\n";
  std::memcpy(g.restore, restore.data(), restore.size());
  g.restoreLength = restore.size();
  g.pipeWrite = pipe_[1];

  install(SIGWINCH, onNotify, SA_RESTART);
  install(SIGCONT, onNotify, SA_RESTART);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGHUP, onHangup, 0);
  for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    install(sig, onFatal, 0);
  }
  signal(SIGPIPE, SIG_IGN);
  // Should anything end the process without shutdown(), the terminal still
  // comes back.
  static const bool atExitHook = std::atexit([] { restoreTerminal(); }) == 0;
  (void)atExitHook;

  enterRaw();
  open_ = true;
  readSize();

  // Does the terminal speak the keyboard protocol? It answers the flags
  // query before the device attributes if it does.
  output(kQuery);
  const Nanos end = monotonic() + kQueryTimeout;
  bool answered = false;
  while (!answered) {
    const Nanos t = monotonic();
    if (t >= end) break;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const timespec ts = toTimespec(end - t);
    if (ppoll(&fd, 1, &ts, nullptr) <= 0 || !(fd.revents & POLLIN)) continue;
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    inputs_.clear();
    parser_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now(), inputs_);
    for (Input& in : inputs_) {
      if (in.kind == Input::Kind::KeyboardFlags) keyboardProtocol_ = true;
      if (in.kind == Input::Kind::DeviceAttributes) answered = true;
      if (in.kind == Input::Kind::Key) early_.push_back(std::move(in.key));
    }
  }
  if (keyboardProtocol_) {
    output(kPushFlags);
    g.flagsPushed = 1;
  }
  if (linuxConsole && !keyboardProtocol_) {
    lastShift_ = consoleShiftState();
    consoleShift_ = lastShift_ >= 0;
  }
  // Lines do not wrap at the right margin: a character in column 80 never
  // scrolls the terminal.
  output("\x1b[?7l\x1b[?25l");
  return true;
}

void TerminalPlatform::enterRaw() {
  termios raw = g.saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  g.raw = 1;
}

void TerminalPlatform::readSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  } else {
    cols_ = 80;
    rows_ = 24;
  }
}

void TerminalPlatform::output(std::string_view bytes) {
  if (bytes.empty() || !g.raw) return;
  writeAll(bytes.data(), bytes.size());
}

void TerminalPlatform::draw() {
  if (!haveModel_ || !g.raw) return;
  if (cols_ < Screen::kCols || rows_ < 24) {
    if (!noticeShown_) output(term::renderSizeNotice(cols_, rows_));
    noticeShown_ = true;
    shownValid_ = false;
    return;
  }
  noticeShown_ = false;
  const bool blinkOn = term::blinkOnAt(now());
  output(term::renderFrame(shownValid_ ? &shown_ : nullptr, shownBlinkOn_, model_, blinkOn, options_));
  shown_ = model_;
  shownValid_ = true;
  shownBlinkOn_ = blinkOn;
}

void TerminalPlatform::serviceSignals() {
  char buf[64];
  bool resized = false, continued = false;
  for (;;) {
    const ssize_t n = ::read(pipe_[0], buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'W') resized = true;
      if (buf[i] == 'C') continued = true;
      if (buf[i] == 'H') terminalGone();
    }
  }
  if (gone_) return;
  if (continued && open_) {
    // Back from the shell: take the terminal again and draw it all anew.
    // A stop sent from outside (SIGSTOP) gave us no chance to give the
    // terminal back, so raw mode may look set while the shell has put its
    // own settings in place and written over the screen: set it again.
    enterRaw();
    if (keyboardProtocol_ && !g.flagsPushed) {
      output(kPushFlags);
      g.flagsPushed = 1;
    }
    output("\x1b[?7l");
    resized = true;
  }
  if (resized) {
    readSize();
    shownValid_ = false;
    noticeShown_ = false;
    draw();
  }
}

void TerminalPlatform::popFlags() {
  if (!g.flagsPushed || !g.raw) return;
  // Ask for the device attributes behind the pop: once the answer is here,
  // every key report sent under the old flags has been read and dropped.
  output(kPopFlags);
  g.flagsPushed = 0;
  output("\x1b[c");
  const Nanos end = monotonic() + kQueryTimeout;
  term::KeyParser drain;
  std::vector<Input> inputs;
  for (;;) {
    const Nanos t = monotonic();
    if (t >= end) return;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const timespec ts = toTimespec(end - t);
    if (ppoll(&fd, 1, &ts, nullptr) <= 0 || !(fd.revents & POLLIN)) continue;
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return;
    inputs.clear();
    drain.feed(std::string_view(buf, static_cast<std::size_t>(n)), t, inputs);
    for (const Input& in : inputs) {
      if (in.kind == Input::Kind::DeviceAttributes) return;
    }
  }
}

// Nothing can be shown or read any more: give back what can be given back
// and report it from every wait from now on.
void TerminalPlatform::terminalGone() {
  if (gone_) return;
  gone_ = true;
  g.flagsPushed = 0;  // nobody is there to answer the pop's query
  restoreTerminal();
}

void TerminalPlatform::take(std::vector<KeyEvent>& out) {
  for (Input& in : inputs_) {
    if (in.kind == Input::Kind::Key) {
      out.push_back(std::move(in.key));
    } else if (in.kind == Input::Kind::Suspend) {
      // Started without job control (the stop signal ignored): Ctrl+Z does nothing.
      const struct sigaction* before = previousAction(SIGTSTP);
      if (before != nullptr && before->sa_handler == SIG_IGN) continue;
      popFlags();
      raise(SIGTSTP);  // returns once we are continued
      serviceSignals();
    }
  }
  inputs_.clear();
}

int TerminalPlatform::consoleShiftState() const {
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(STDIN_FILENO, TIOCLINUX, &arg) != 0) return -1;
  return static_cast<unsigned char>(arg);
}

// A modifier that went down since the last look is a key-down of its own
// (Shift, Ctrl, Alt alone end a pause there as on the PC).
void TerminalPlatform::checkConsoleShift(std::vector<KeyEvent>& out) {
  const int state = consoleShiftState();
  if (state < 0) return;
  if ((state & ~lastShift_) != 0) out.push_back(KeyEvent{});
  lastShift_ = state;
}

void TerminalPlatform::readInput(std::vector<KeyEvent>& out) {
  char buf[4096];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    terminalGone();
    return;
  }
  if (n == 0) {
    terminalGone();  // readable but empty: the terminal hung up
    return;
  }
  inputs_.clear();
  parser_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now(), inputs_);
  take(out);
}

bool TerminalPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  if (gone_) return false;
  const std::size_t before = out.size();
  if (!early_.empty()) {
    for (KeyEvent& e : early_) out.push_back(std::move(e));
    early_.clear();
  }
  bool woken = false;
  for (;;) {
    Nanos t = now();
    inputs_.clear();
    parser_.expire(t, inputs_);
    take(out);
    if (gone_) return false;
    if (out.size() > before || woken) return true;
    const bool last = t >= deadline;

    // Sleep until the deadline, the next blink change or the end of an Esc.
    Nanos until = deadline;
    if (shownValid_ && term::hasBlinkingCells(shown_)) until = std::min(until, term::nextBlinkChange(t));
    until = std::min(until, parser_.deadline());
    if (consoleShift_) until = std::min(until, t + kShiftPoll);
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {pipe_[0], POLLIN, 0}};
    const timespec ts = toTimespec(last ? 0 : until - t);
    const int ready = ppoll(fds, 3, &ts, nullptr);
    if (ready > 0) {
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &count, sizeof count);
        woken = true;
      }
      if (fds[2].revents & POLLIN) serviceSignals();
      if (fds[0].revents & POLLIN) {
        readInput(out);
      } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        terminalGone();
      }
      if (gone_) return false;
    }
    if (consoleShift_) checkConsoleShift(out);
    // Blinking characters change with the display's phase, on their own.
    if (shownValid_ && term::blinkOnAt(now()) != shownBlinkOn_ && term::hasBlinkingCells(shown_)) draw();
    if (last) {
      t = now();
      inputs_.clear();
      parser_.expire(t, inputs_);
      take(out);
      return !gone_;
    }
  }
}

}  // namespace

std::unique_ptr<Platform> openTerminal(std::string& error) {
  auto platform = std::make_unique<TerminalPlatform>();
  if (!platform->open(error)) return nullptr;
  return platform;
}

}  // namespace kavrek
