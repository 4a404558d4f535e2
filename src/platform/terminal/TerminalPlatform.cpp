// SPDX-License-Identifier: GPL-2.0-or-later
// The game in the terminal it was started from: raw mode on standard input,
// the cell screen drawn with VT sequences on standard output (only what
// changed), keys parsed into PC key codes, blinking done in software, and
// the program's notices shown beside the game. Raw mode, signals and the
// wait are the tty library's, shared with live plain text; the questions
// asked of the terminal live in TerminalQueries.
#include "platform/terminal/TerminalPlatform.h"

#include <linux/tiocl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/clock/DayClock.h"
#include "platform/messages/Messages.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TerminalNotice.h"
#include "platform/terminal/TerminalQueries.h"
#include "platform/tty/EventLoop.h"
#include "platform/tty/KeyParser.h"
#include "platform/tty/Signals.h"
#include "platform/tty/Write.h"

namespace kavrek {
namespace {

using tty::Input;

constexpr Nanos kMilli = 1'000'000;
// How long a terminal that has answered before gets to answer again (over
// a slow remote link it may take a while).
constexpr Nanos kAnswerTimeout = 100 * kMilli;
// Flags of the keyboard protocol we ask for: unambiguous codes (1), press,
// repeat and release events (2), the shifted key (4), every key as a code,
// modifiers alone included (8), and the text a key types (16), so that the
// keyboard layout decides what a shifted key gives.
constexpr std::string_view kPushFlags = "\x1b[>31u";
constexpr std::string_view kPopFlags = "\x1b[<u";
// On the Linux console the modifier keys can be read directly; while the
// game waits they are looked at this often.
constexpr Nanos kShiftPoll = 40 * kMilli;

class TerminalPlatform final : public Platform, private tty::EventLoop::Hooks {
 public:
  ~TerminalPlatform() override { shutdown(); }

  bool open(std::string& error, bool contrast);

  Nanos now() override { return clock_.now(); }

  void present(const Screen& screen) override {
    if (tty::signalPending()) serviceSignals();
    model_ = screen;
    haveModel_ = true;
    draw();
    takeNotice();
  }

  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;

  void wake() override { loop_.poke(); }

  void notice(std::string_view text) override {
    notice_.set(text);
    loop_.poke(/*ends=*/false);
  }

  void shutdown() override;

 private:
  void readSize();
  void draw();
  void output(std::string_view bytes);
  void answer(const Input& in);
  int consoleShiftState() const;
  void checkConsoleShift(std::vector<KeyEvent>& out);
  void serviceSignals();
  void pushFlags();
  void popFlags();
  void terminalGone();
  void takeNotice();
  void drawNotice();

  // The wait's hooks (tty::EventLoop).
  bool ended() override { return gone_; }
  bool beforeSleep(Nanos t, Nanos& until) override;
  void poked() override { takeNotice(); }
  void signals() override { serviceSignals(); }
  void inputGone() override { terminalGone(); }
  void afterSleep(std::vector<KeyEvent>& out) override;

  bool open_ = false;
  termios saved_{};  // the terminal's settings as we found them
  DayClock clock_;
  term::Answers answers_;
  Nanos askedAt_ = 0;  // when the start's questions went out
  term::RenderOptions options_;
  term::TerminalColours colours_;
  bool consoleShift_ = false;  // the Linux console tells the modifier keys' state
  int lastShift_ = 0;
  int cols_ = 80;
  int rows_ = 24;
  Screen model_{};
  bool haveModel_ = false;
  Screen shown_{};
  bool shownValid_ = false;
  bool shownBlinkOn_ = true;
  bool ending_ = false;  // the last frame: blinking text stays shown
  bool sizeNoticeShown_ = false;
  bool gone_ = false;  // the terminal hung up or went away

  term::TerminalNotice notice_;  // set from any thread, drawn by the game's
  // Ctrl+Z pops the keyboard protocol first; the terminal's answers are taken up.
  tty::EventLoop loop_{*this, tty::Handover{[this] { popFlags(); }, [this] { serviceSignals(); },
                                            [this](const Input& in) { answer(in); }}};
};

bool TerminalPlatform::open(std::string& error, bool contrast) {
  const char* termName = std::getenv("TERM");
  if (const std::string why = term::whyTerminalCannotShow(termName); !why.empty()) {
    error = messages::format("%s, so it cannot show the game; play it as plain text with: kavrek --plain",
                             why.c_str());
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
    error = messages::format("cannot read the terminal's settings: %s", std::strerror(errno));
    return false;
  }
  if (!loop_.open(error)) return false;

  clock_ = DayClock();

  const bool linuxConsole = term::isLinuxConsole(termName);
  options_.cursor = linuxConsole ? term::CursorStyle::LinuxConsole : term::CursorStyle::Vt;
  options_.colours = term::coloursFromEnvironment(termName, std::getenv("COLORTERM"));
  options_.contrast = contrast;

  // What puts the terminal back: default colours and cursor, line wrapping
  // on, the cursor visible below the game's last row, that row cleared of
  // any notice.
  std::string restore = "\x1b[0m";
  restore += linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  restore += "\x1b[?7h\x1b[?25h\x1b[24;1H\r\n\x1b[K";
  if (!tty::startSignals(saved_, restore, error)) return false;

  tty::enterRaw();
  open_ = true;
  readSize();

  // The questions go out now and the first frame follows at once; the
  // answers are taken among the keys whenever they come. The Linux console
  // knows no string sequences (it would print the colour probe) and no
  // direct colour.
  output(term::startQueries(!linuxConsole && options_.colours != term::ColourMode::TrueColour));
  askedAt_ = monotonicNow();
  if (linuxConsole) {
    lastShift_ = consoleShiftState();
    consoleShift_ = lastShift_ >= 0;
  }
  // Lines do not wrap at the right margin: a character in column 80 never
  // scrolls the terminal.
  output("\x1b[?7l\x1b[?25l");
  return true;
}

void TerminalPlatform::shutdown() {
  if (!open_) return;
  open_ = false;
  if (!gone_ && tty::isRaw()) {
    // Answers to the start's questions still on their way would land in the
    // shell: a terminal that answers does so within moments, so wait for
    // them a little, never longer than that from the start.
    if (!answers_.attributesSeen()) {
      const Nanos left = askedAt_ + kAnswerTimeout - monotonicNow();
      std::vector<Input> dropped;
      if (left > 0) term::readUntilAttributes(STDIN_FILENO, loop_.parser(), left, dropped);
      for (const Input& in : dropped) answers_.take(in);
    }
    // The terminal keeps the last screen after the program: blinking text
    // left in its hidden phase would be gone from it for good.
    ending_ = true;
    if (shownValid_ && !shownBlinkOn_ && term::hasBlinkingCells(shown_)) draw();
    popFlags();
  }
  tty::restoreTerminal();
  tcflush(STDIN_FILENO, TCIFLUSH);  // keys meant for the game stay out of the shell
  tty::stopSignals();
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
  tty::writeScreen(bytes);
}

void TerminalPlatform::draw() {
  if (!haveModel_ || !tty::isRaw()) return;
  if (cols_ < Screen::kCols || rows_ < 24) {
    if (!sizeNoticeShown_) {
      output(term::renderSizeNotice(cols_, rows_));
      sizeNoticeShown_ = true;
      notice_.screenCleared();
      colours_.forget();
      drawNotice();
    }
    shownValid_ = false;
    return;
  }
  sizeNoticeShown_ = false;
  const bool full = !shownValid_;
  const bool blinkOn = ending_ || term::blinkOnAt(now());
  // The game's frame, with what of the notice goes on its blank bottom rows.
  Screen frame = model_;
  notice_.overlay(frame, rows_);
  output(
      term::renderFrame(shownValid_ ? &shown_ : nullptr, shownBlinkOn_, frame, blinkOn, options_, &colours_));
  shown_ = frame;
  shownValid_ = true;
  shownBlinkOn_ = blinkOn;
  if (full) notice_.screenCleared();
  drawNotice();
}

void TerminalPlatform::drawNotice() {
  // Before the first frame there is nothing to place it beside: the first
  // frame draws it.
  if (gone_ || !tty::isRaw() || !haveModel_) return;
  const std::string bytes = notice_.place(rows_, cols_);
  if (bytes.empty()) return;
  output(bytes);
  colours_.forget();
}

void TerminalPlatform::takeNotice() {
  if (!notice_.take()) return;
  // Drawn with the frame: part of it may go over the game's blank rows.
  if (haveModel_ && !sizeNoticeShown_) {
    draw();
  } else {
    drawNotice();
  }
}

void TerminalPlatform::serviceSignals() {
  const tty::SignalNews news = tty::readSignalNews();
  if (news.hungUp || news.endRequested) terminalGone();
  if (gone_) return;
  bool resized = news.resized;
  if (news.continued && open_) {
    // Back from the shell: take the terminal again and draw it all anew.
    // A stop sent from outside (SIGSTOP) gave us no chance to give the
    // terminal back, so raw mode may look set while the shell has put its
    // own settings in place and written over the screen: set it again.
    tty::enterRaw();
    if (answers_.keyboardProtocol() && !tty::flagsPushed()) pushFlags();
    output("\x1b[?7l");
    resized = true;
  }
  if (resized) {
    readSize();
    shownValid_ = false;
    sizeNoticeShown_ = false;
    colours_.forget();
    draw();
  }
}

// Marked before they are sent: a signal that comes in between pops flags
// not yet pushed, which does no harm, rather than leave them pushed.
void TerminalPlatform::pushFlags() {
  tty::setFlagsPushed(true);
  output(kPushFlags);
}

void TerminalPlatform::popFlags() {
  if (!tty::flagsPushed() || !tty::isRaw()) return;
  // Ask for the device attributes behind the pop: once the answer is here,
  // every key report sent under the old flags has been read and dropped.
  // The flags were pushed only because this terminal answered, so it will
  // answer again.
  output(kPopFlags);
  tty::setFlagsPushed(false);
  output("\x1b[c");
  tty::KeyParser drain;
  std::vector<Input> dropped;
  term::readUntilAttributes(STDIN_FILENO, drain, kAnswerTimeout, dropped);
}

// Nothing can be read any more: give back what can be given back (a
// hang-up may leave the terminal there, reading what we pop; nobody need
// answer) and report it from every wait from now on.
void TerminalPlatform::terminalGone() {
  if (gone_) return;
  gone_ = true;
  tty::restoreTerminal();
}

// An answer to the start's questions, whenever it comes.
void TerminalPlatform::answer(const Input& in) {
  switch (answers_.take(in)) {
    case term::Answers::News::KeyboardProtocol:
      // Keys typed before this came in the usual encoding and were taken as
      // such; from now on they come as the protocol's reports.
      consoleShift_ = false;
      if (open_ && !tty::flagsPushed()) pushFlags();
      break;
    case term::Answers::News::DirectColour:
      if (options_.colours != term::ColourMode::TrueColour) {
        options_.colours = term::ColourMode::TrueColour;
        shownValid_ = false;
        colours_.forget();
        draw();
      }
      break;
    default: break;
  }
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

// Sleep no later than the next blink change, or the next look at the
// console's modifier keys.
bool TerminalPlatform::beforeSleep(Nanos t, Nanos& until) {
  if (shownValid_ && term::hasBlinkingCells(shown_)) until = std::min(until, term::nextBlinkChange(t));
  if (consoleShift_) until = std::min(until, t + kShiftPoll);
  return true;
}

void TerminalPlatform::afterSleep(std::vector<KeyEvent>& out) {
  if (consoleShift_) checkConsoleShift(out);
  // Blinking characters change with the display's phase, on their own.
  if (shownValid_ && term::blinkOnAt(now()) != shownBlinkOn_ && term::hasBlinkingCells(shown_)) draw();
}

bool TerminalPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  return loop_.wait(deadline, out);
}

}  // namespace

std::unique_ptr<Platform> openTerminal(std::string& error, bool contrast) {
  auto platform = std::make_unique<TerminalPlatform>();
  if (!platform->open(error, contrast)) return nullptr;
  return platform;
}

}  // namespace kavrek
