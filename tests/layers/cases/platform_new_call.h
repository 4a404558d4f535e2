// SPDX-License-Identifier: GPL-2.0-or-later
// The platform with a call the forwarding base does not know yet.
#pragma once

namespace kavrek {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Nanos now() = 0;
  virtual void present(const Screen& screen) = 0;
  virtual void tell(const Activity& activity) { (void)activity; }
  virtual void happened(Event event) { (void)event; }
  [[nodiscard]] virtual bool wait(Nanos deadline, std::vector<KeyEvent>& out) = 0;
  virtual void wake() = 0;
  virtual void shutdown() = 0;
  virtual void notice(std::string_view text) { (void)text; }
  // New: a short beep of the program's own.
  virtual void chime(int times) { (void)times; }
};

}  // namespace kavrek
