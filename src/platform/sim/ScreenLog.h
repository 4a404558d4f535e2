// SPDX-License-Identifier: GPL-2.0-or-later
// Passes every call on to the platform behind it and keeps each screen the
// game shows, in order: every frame, or (distinct) only those that differ
// from the one before.
#pragma once

#include <vector>

#include "platform/Forwarding.h"

namespace kavrek {

class ScreenLog final : public Forwarding {
 public:
  enum class Keep { kEveryFrame, kChanges };
  explicit ScreenLog(Platform& inner, Keep keep = Keep::kEveryFrame) : Forwarding(inner), keep_(keep) {}

  void present(const Screen& screen) override {
    inner().present(screen);
    if (keep_ == Keep::kEveryFrame || screens.empty() || !(screens.back() == screen))
      screens.push_back(screen);
  }

  std::vector<Screen> screens;

 private:
  Keep keep_;
};

}  // namespace kavrek
