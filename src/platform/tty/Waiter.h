// SPDX-License-Identifier: GPL-2.0-or-later
// The one place a game on a terminal sleeps: until a key comes on standard
// input, another thread wakes it (a notice, the sound), a signal has news,
// or a deadline passes. Nothing in between: no busy loop, no lost key.
#pragma once

#include <atomic>
#include <functional>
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

// What a front end does around the keys it hands to the game.
struct Handover {
  std::function<void()> beforeStop;          // Ctrl+Z: give back what only the front end took
  std::function<void()> continued;           // back from the shell: take the terminal again, redraw
  std::function<void(const Input&)> answer;  // an answer of the terminal (empty: none asked for)
};

// Moves the keys among `inputs` to `out` and empties `inputs`. A Ctrl+Z
// stops the game's job where a shell can continue it (and does nothing
// where none can); it returns once the game is continued.
void takeKeys(std::vector<Input>& inputs, std::vector<KeyEvent>& out, const Handover& handover);

}  // namespace kavrek::tty
