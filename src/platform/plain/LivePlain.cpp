// SPDX-License-Identifier: GPL-2.0-or-later
// Live plain play: keys from the terminal on standard input, one by one in
// raw mode, parsed as the terminal front end parses them (the tty library's
// raw mode, signals and event loop, shared with it); the text goes to
// standard output, which may be the same terminal, a pipe or a file. Only the
// terminal's input settings are changed (nothing is ever drawn), and they are
// given back on every way out: the game's end, a hang-up, a signal or a crash.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock/DayClock.h"
#include "platform/messages/Messages.h"
#include "platform/plain/PlainPlatform.h"
#include "platform/tty/EventLoop.h"
#include "platform/tty/Signals.h"
#include "platform/tty/Write.h"

namespace kavrek::plain {
namespace {

class LivePlainPlatform final : public Platform, private tty::EventLoop::Hooks {
 public:
  explicit LivePlainPlatform(WriterOptions options) : writer_(options) {}
  ~LivePlainPlatform() override { shutdown(); }

  bool open(std::string& error) {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
      error = messages::format("cannot read the terminal's settings: %s", std::strerror(errno));
      return false;
    }
    if (!loop_.open(error)) return false;
    clock_ = DayClock();

    // Every signal that would end the program gives the terminal's settings
    // back first; a stop gives them back until the game is continued.
    if (!tty::startSignals(saved_, {}, error, /*display=*/false)) return false;
    tty::enterRaw();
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

  void happened(Event event) override {
    std::lock_guard lock(mutex_);
    if (event == Event::kKeyTaken) writer_.keyTaken();
  }

  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override { return loop_.wait(deadline, out); }

  void wake() override { loop_.poke(); }

  void shutdown() override {
    if (!open_) return;
    open_ = false;
    {
      std::lock_guard lock(mutex_);
      std::string text;
      writer_.finish(text);
      emit(text);
    }
    tty::restoreTerminal();
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys meant for the game stay out of the shell
    tty::stopSignals();
  }

  void notice(std::string_view text) override {
    std::lock_guard lock(mutex_);
    std::string line;
    writer_.notice(text, line);
    emit(line);
  }

 private:
  bool emit(const std::string& text) {
    if (!text.empty() && !gone_ && !tty::writeAll(STDOUT_FILENO, text.data(), text.size())) gone_ = true;
    return !gone_;
  }
  void serviceSignals() {
    const tty::SignalNews news = tty::readSignalNews();
    if (news.hungUp || news.endRequested) gone_ = true;
    if (news.continued && open_ && !gone_) tty::enterRaw();  // back from the shell
    if (gone_) tty::restoreTerminal();
  }

  // The wait's hooks (tty::EventLoop): the writer's text due by the next
  // sleep is written before it (and when it is due, the sleep ends), a
  // hang-up ends the game with the terminal given back.
  bool ended() override {
    if (gone_) tty::restoreTerminal();
    return gone_;
  }
  bool beforeSleep(Nanos t, Nanos& until) override {
    std::lock_guard lock(mutex_);
    std::string text;
    writer_.tick(t, text);
    if (!emit(text)) return false;
    until = std::min(until, writer_.due());
    return true;
  }
  void signals() override { serviceSignals(); }
  void inputGone() override { gone_ = true; }

  std::mutex mutex_;
  PlainWriter writer_;
  Activity activity_;
  bool open_ = false;
  bool gone_ = false;
  termios saved_{};
  DayClock clock_;
  tty::EventLoop loop_{*this, tty::Handover{{}, [this] { serviceSignals(); }, {}}};
};

}  // namespace

std::unique_ptr<Platform> openPlainTerminal(WriterOptions options, std::string& error) {
  if (!isatty(STDIN_FILENO)) {
    error = messages::tr("standard input is not a terminal");
    return nullptr;
  }
  auto platform = std::make_unique<LivePlainPlatform>(options);
  if (!platform->open(error)) return nullptr;
  return platform;
}

}  // namespace kavrek::plain
