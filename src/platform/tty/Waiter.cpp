// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tty/Waiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/messages/Messages.h"
#include "platform/tty/Signals.h"

namespace kavrek::tty {

// Sleeps on three descriptors at once: standard input, an eventfd that other threads write to, and
// the signal pipe. poke() leaves its mark in ends_ and the eventfd's counter, and sleep() collects
// both into a Woke. Input then goes through readKeys() into the parser, and takeKeys() sorts what
// came out. open() has to succeed before poke() can wake a sleeper.
Waiter::~Waiter() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool Waiter::open(std::string& error) {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    error = messages::format("cannot set up waiting: %s", std::strerror(errno));
    return false;
  }
  return true;
}

void Waiter::poke(bool ends) {
  // Stored before the write, so a sleeper woken by that write already finds the flag set.
  if (ends) ends_.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);
}

Waiter::Woke Waiter::sleep(Nanos span) {
  if (span < 0) span = 0;
  const timespec ts{static_cast<time_t>(span / kSecond), static_cast<long>(span % kSecond)};
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {signalPipe(), POLLIN, 0}};
  Woke woke;
  // A timeout and an interruption by a signal both come back with nothing set.
  if (ppoll(fds, 3, &ts, nullptr) <= 0) return woke;
  if (fds[1].revents & POLLIN) {
    std::uint64_t count = 0;
    // One read takes the whole count and zeroes it, so several pokes make one wake.
    [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &count, sizeof count);
    woke.poked = true;
    woke.woken = ends_.exchange(false);
  }
  woke.signals = (fds[2].revents & POLLIN) != 0;
  woke.input = (fds[0].revents & POLLIN) != 0;
  // Bytes still waiting go first; the hang-up is told once none are left.
  woke.gone = !woke.input && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  return woke;
}

bool Waiter::readKeys(KeyParser& parser, Nanos now, std::vector<Input>& inputs) {
  char buf[4096];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;  // readable but empty: the terminal hung up
  parser.feed(std::string_view(buf, static_cast<std::size_t>(n)), now, inputs);
  return true;
}

void takeKeys(std::vector<Input>& inputs, std::vector<KeyEvent>& out, const Handover& handover) {
  for (Input& in : inputs) {
    if (in.kind == Input::Kind::Key) {
      out.push_back(std::move(in.key));
    } else if (in.kind == Input::Kind::Suspend) {
      if (!canStop()) continue;
      if (handover.beforeStop) handover.beforeStop();
      stopJob();  // returns once we are continued
      if (handover.continued) handover.continued();
    } else if (handover.answer) {
      handover.answer(in);
    }
  }
  inputs.clear();
}

}  // namespace kavrek::tty
