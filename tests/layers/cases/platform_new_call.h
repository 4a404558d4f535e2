// SPDX-License-Identifier: GPL-2.0-or-later
// A platform with a call the forwarding base does not know yet.
#pragma once

namespace kavrek {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Nanos now() = 0;
  // New: a short beep of the program's own.
  virtual void chime(int times) { (void)times; }
};

}  // namespace kavrek
