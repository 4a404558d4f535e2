// SPDX-License-Identifier: GPL-2.0-or-later
// Forwards every call to a platform owned elsewhere (usually the test's
// simulated platform), so that a decorator that takes ownership of the
// platform it wraps (a transcript, a recording, a replay) can be given one.
#pragma once

#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace kavrek::testing {

class Borrowed final : public Platform {
 public:
  explicit Borrowed(Platform& p) : p_(p) {}
  Nanos now() override { return p_.now(); }
  void present(const Screen& s) override { p_.present(s); }
  void tell(const Activity& a) override { p_.tell(a); }
  [[nodiscard]] bool wait(Nanos d, std::vector<KeyEvent>& out) override { return p_.wait(d, out); }
  void wake() override { p_.wake(); }
  void shutdown() override { p_.shutdown(); }
  void notice(std::string_view t) override { p_.notice(t); }

 private:
  Platform& p_;
};

}  // namespace kavrek::testing
