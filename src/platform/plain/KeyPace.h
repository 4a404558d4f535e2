// SPDX-License-Identifier: GPL-2.0-or-later
// While a line is typed, keys that arrive together (a fast typist, a paste)
// are handed to the game one per shown frame, so that the text writer sees
// each key's effect and echoes it; otherwise keys pass straight through.
// Order is always kept: once keys wait here, later ones queue behind them.
#pragma once

#include <deque>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::plain {

class KeyPace {
 public:
  // Keys just read from the device: to `out` at once, or queued.
  void arrived(std::vector<KeyEvent>& got, bool typing, std::vector<KeyEvent>& out) {
    for (KeyEvent& e : got) {
      if (typing || !queue_.empty()) {
        queue_.push_back(std::move(e));
      } else {
        out.push_back(std::move(e));
      }
    }
    got.clear();
  }
  // At a wait that showed a frame: the next queued key. False if none.
  bool release(std::vector<KeyEvent>& out) {
    if (queue_.empty()) return false;
    out.push_back(std::move(queue_.front()));
    queue_.pop_front();
    return true;
  }

 private:
  std::deque<KeyEvent> queue_;
};

}  // namespace kavrek::plain
