// SPDX-License-Identifier: GPL-2.0-or-later
// The wait of a game on a terminal, written once for every front end that
// reads its keys there (the terminal, live plain text): the keys parsed and
// handed over (a lone Esc once its time is up, Ctrl+Z as a stop of the job),
// a wake from another thread, the signals' news, the deadline, and one sleep
// until the first of them. What a front end does besides is its hooks: what
// it must look at again by when, what it draws on a poke, how it takes the
// signals' news, what a hang-up means to it.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/tty/KeyParser.h"
#include "platform/tty/Waiter.h"

namespace kavrek::tty {

class EventLoop {
 public:
  class Hooks {
   public:
    virtual Nanos now() = 0;
    // The front end can go on no more (its terminal or its output went
    // away): the wait returns false. Asked before and after every sleep.
    virtual bool ended() = 0;
    // Before a sleep at `t`: does what is due by then and lowers `until`
    // to when it must look round again (a blink, a poll, text due). False:
    // its output went away, the wait returns false.
    virtual bool beforeSleep(Nanos t, Nanos& until) {
      (void)t;
      (void)until;
      return true;
    }
    // Another thread poked, whether or not that ends the wait (a notice to
    // draw).
    virtual void poked() {}
    // The signal pipe has news (read it with readSignalNews).
    virtual void signals() = 0;
    // Standard input hung up or went away.
    virtual void inputGone() = 0;
    // After every sleep, whatever woke it: keys the front end finds itself.
    virtual void afterSleep(std::vector<KeyEvent>& out) { (void)out; }

   protected:
    ~Hooks() = default;
  };

  // `handover`: what the front end does around a stop and with the
  // terminal's answers.
  EventLoop(Hooks& hooks, Handover handover) : hooks_(hooks), handover_(std::move(handover)) {}

  // Makes the wake descriptor. False with a reason in `error`.
  bool open(std::string& error) { return waiter_.open(error); }

  // From any thread: the sleeping wait returns (ends) or only looks round.
  void poke(bool ends = true) { waiter_.poke(ends); }

  // Platform::wait: returns once keys have come (appended to `out`),
  // the wait was woken or the deadline has passed; false when the front end
  // has ended. Never sleeps past what can happen next, never spins.
  bool wait(Nanos deadline, std::vector<KeyEvent>& out);

  // The parser, for a front end that reads the terminal's answers itself
  // before the first wait.
  KeyParser& parser() { return parser_; }

 private:
  void expire(std::vector<KeyEvent>& out);
  void readInput(std::vector<KeyEvent>& out);

  Hooks& hooks_;
  const Handover handover_;
  Waiter waiter_;
  KeyParser parser_;
  std::vector<Input> inputs_;
};

}  // namespace kavrek::tty
