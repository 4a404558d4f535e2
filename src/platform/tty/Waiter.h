// SPDX-License-Identifier: GPL-2.0-or-later
// The one place a game on a terminal sleeps: until a key comes on standard
// input, another thread wakes it (a notice, the sound), a signal has news,
// or a deadline passes. Nothing in between: no busy loop, no lost key.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/tty/KeyParser.h"

namespace kavrek::tty {

class Waiter {
 public:
  Waiter() = default;
  ~Waiter();
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // Makes the wake descriptor. False with a reason in `error`.
  bool open(std::string& error);

  // From any thread: the sleeping wait returns. With `ends` the wait that
  // sleeps is asked to end (Platform::wake); without, it only looks round
  // (a notice to draw, say) and sleeps on.
  void poke(bool ends = true);

  struct Woke {
    bool input = false;    // standard input has bytes
    bool gone = false;     // the terminal hung up or went away
    bool woken = false;    // poke(true) since the last sleep
    bool poked = false;    // any poke
    bool signals = false;  // the signal pipe has news (read it: readSignalNews)
  };
  // Sleeps up to `span` (0: only looks).
  Woke sleep(Nanos span);

  // Reads what standard input holds and parses it as arrived at `now`,
  // appending to `inputs`. False when the terminal has gone away.
  bool readKeys(KeyParser& parser, Nanos now, std::vector<Input>& inputs);

 private:
  int wakeFd_ = -1;
  std::atomic<bool> ends_{false};
};

}  // namespace kavrek::tty
