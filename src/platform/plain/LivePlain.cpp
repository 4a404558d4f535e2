// SPDX-License-Identifier: GPL-2.0-or-later
// Live plain play: keys from the terminal on standard input, one by one in
// raw mode, parsed as the terminal front end parses them; the text goes to
// standard output, which may be the same terminal, a pipe or a file. Only the
// terminal's input settings are changed (nothing is ever drawn), and they are
// given back on every way out: the game's end, a hang-up, a signal or a crash.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/clock/DayClock.h"
#include "platform/plain/PlainPlatform.h"
#include "platform/terminal/KeyParser.h"
#include "platform/terminal/TerminalSignals.h"
#include "platform/terminal/TerminalWrite.h"

namespace kavrek::plain {
namespace {

// Keys one by one, unechoed; output as it was (nothing is drawn).
void enterRaw(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  term::markRaw();
}

timespec span(Nanos n) {
  n = std::max<Nanos>(n, 0);
  return timespec{static_cast<time_t>(n / kSecond), static_cast<long>(n % kSecond)};
}

class LivePlainPlatform final : public Platform {
 public:
  explicit LivePlainPlatform(WriterOptions options) : writer_(options) {}
  ~LivePlainPlatform() override {
    shutdown();
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }

  bool open(std::string& error) {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
      error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
      return false;
    }
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
      error = std::string("cannot set up waiting: ") + std::strerror(errno);
      return false;
    }
    clock_ = DayClock();

    // Every signal that would end the program gives the terminal's settings
    // back first; a stop gives them back until the game is continued.
    if (!term::startSignals(saved_, {}, error, /*display=*/false)) return false;
    enterRaw(saved_);
    open_ = true;
    return true;
  }

  Nanos now() override { return clock_.now(); }

  void present(const Screen& screen) override {
    std::lock_guard lock(mutex_);
    std::string text;
    writer_.frame(screen, activity_, now(), text);
    emit(text);
  }

  void tell(const Activity& activity) override {
    std::lock_guard lock(mutex_);
    activity_ = activity;
  }

  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;

  void wake() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);
  }

  void shutdown() override {
    if (!open_) return;
    open_ = false;
    {
      std::lock_guard lock(mutex_);
      std::string text;
      writer_.finish(text);
      emit(text);
    }
    term::restoreTerminal();
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys meant for the game stay out of the shell
    term::stopSignals();
  }

  void notice(std::string_view text) override {
    std::lock_guard lock(mutex_);
    std::string line;
    writer_.notice(text, line);
    emit(line);
  }

 private:
  bool emit(const std::string& text) {
    if (!text.empty() && !gone_ && !term::writeAll(STDOUT_FILENO, text.data(), text.size())) gone_ = true;
    return !gone_;
  }
  bool arrived() {
    std::lock_guard lock(mutex_);
    writer_.keyArrived();
    return !gone_;
  }
  void serviceSignals() {
    const term::SignalNews news = term::readSignalNews();
    if (news.hungUp) gone_ = true;
    if (news.continued && open_ && !gone_) enterRaw(saved_);  // back from the shell
    if (gone_) term::restoreTerminal();
  }
  void take(std::vector<KeyEvent>& out) {
    for (term::Input& in : inputs_) {
      if (in.kind == term::Input::Kind::Key) {
        out.push_back(std::move(in.key));
      } else if (in.kind == term::Input::Kind::Suspend) {
        // Started without job control (the stop signal ignored): Ctrl+Z does nothing.
        if (term::stopsIgnored()) continue;
        raise(SIGTSTP);  // returns once we are continued
        serviceSignals();
      }
    }
    inputs_.clear();
  }

  std::mutex mutex_;
  PlainWriter writer_;
  Activity activity_;
  bool open_ = false;
  bool gone_ = false;
  termios saved_{};
  int wakeFd_ = -1;
  DayClock clock_;
  term::KeyParser parser_;
  std::vector<term::Input> inputs_;
};

bool LivePlainPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  if (gone_) return false;
  const std::size_t before = out.size();
  auto collect = [&] { take(out); };
  for (;;) {
    const Nanos t = now();
    parser_.expire(t, inputs_);
    collect();
    if (term::signalPending()) serviceSignals();
    if (gone_) return false;
    if (out.size() > before) return arrived();
    Nanos until = std::min(deadline, parser_.deadline());
    {
      std::lock_guard lock(mutex_);
      std::string text;
      writer_.tick(t, text);
      if (!emit(text)) return false;
      until = std::min(until, writer_.due());
    }
    const bool last = t >= deadline;
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {term::signalPipe(), POLLIN, 0}};
    const timespec ts = span(last ? 0 : until - t);
    const int ready = ppoll(fds, 3, &ts, nullptr);
    bool woken = false;
    if (ready > 0) {
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &count, sizeof count);
        woken = true;
      }
      if (fds[0].revents & POLLIN) {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          gone_ = true;  // the terminal hung up
        } else if (n > 0) {
          parser_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now(), inputs_);
          collect();
        }
      } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        gone_ = true;
      }
      if (fds[2].revents & POLLIN) serviceSignals();
      if (gone_) {
        term::restoreTerminal();
        return false;
      }
    }
    if (out.size() > before) return arrived();
    if (woken || last) return true;
  }
}

}  // namespace

std::unique_ptr<Platform> openPlainTerminal(WriterOptions options, std::string& error) {
  if (!isatty(STDIN_FILENO)) {
    error = "standard input is not a terminal";
    return nullptr;
  }
  auto platform = std::make_unique<LivePlainPlatform>(options);
  if (!platform->open(error)) return nullptr;
  return platform;
}

}  // namespace kavrek::plain
