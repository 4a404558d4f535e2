// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tty/EventLoop.h"

#include <algorithm>

#include "platform/tty/Signals.h"

namespace kavrek::tty {

void EventLoop::expire(std::vector<KeyEvent>& out) {
  // Shared with readInput, so emptied first lest keys already handed over come twice.
  inputs_.clear();
  parser_.expire(hooks_.now(), inputs_);
  takeKeys(inputs_, out, handover_);
}

void EventLoop::readInput(std::vector<KeyEvent>& out) {
  inputs_.clear();
  if (!waiter_.readKeys(parser_, hooks_.now(), inputs_)) {
    hooks_.inputGone();
    return;
  }
  takeKeys(inputs_, out, handover_);
}

bool EventLoop::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  if (hooks_.ended()) return false;
  // Keys already in `out` do not end the wait: with 2 there, it takes a third.
  const std::size_t before = out.size();
  bool woken = false;
  for (;;) {
    const Nanos t = hooks_.now();
    expire(out);
    if (signalPending()) hooks_.signals();
    if (hooks_.ended()) return false;
    if (out.size() > before || woken) return true;
    // A deadline already passed still gets one round, with a sleep of 0, so input that is waiting
    // gets read.
    const bool last = t >= deadline;

    // Sleep until the deadline, the end of an Esc or what the front end
    // must look at next.
    Nanos until = std::min(deadline, parser_.deadline());
    if (!hooks_.beforeSleep(t, until)) return false;
    const Waiter::Woke woke = waiter_.sleep(last ? 0 : until - t);
    if (woke.poked) {
      // Kept until the check in the next round; a poke that does not end the wait leaves it false.
      woken = woken || woke.woken;
      hooks_.poked();
    }
    if (woke.signals) hooks_.signals();
    if (woke.input) readInput(out);
    if (woke.gone) hooks_.inputGone();
    if (hooks_.ended()) return false;
    hooks_.afterSleep(out);
    if (last) {
      // No round follows, so an Esc whose time ran out during this one is handed over here.
      expire(out);
      return !hooks_.ended();
    }
  }
}

}  // namespace kavrek::tty
