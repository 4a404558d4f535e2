// SPDX-License-Identifier: GPL-2.0-or-later
// Passes every platform call on to another platform. Whatever sits between
// the game and the front end that shows it (a transcript, a recording, a
// replay, a test's log of frames) derives from this and overrides only what
// it changes, so that every call it leaves alone still reaches the front
// end, those added to the platform later included: a call added to
// Platform is forwarded here, once, and nowhere else.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace kavrek {

class Forwarding : public Platform {
 public:
  // Owns the platform it passes calls on to.
  explicit Forwarding(std::unique_ptr<Platform> inner) : owned_(std::move(inner)), inner_(owned_.get()) {}
  // Passes calls on to a platform owned elsewhere, which outlives this.
  explicit Forwarding(Platform& inner) : inner_(&inner) {}

  Nanos now() override { return inner_->now(); }
  void present(const Screen& screen) override { inner_->present(screen); }
  void tell(const Activity& activity) override { inner_->tell(activity); }
  void happened(Event event) override { inner_->happened(event); }
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override {
    return inner_->wait(deadline, out);
  }
  void wake() override { inner_->wake(); }
  void shutdown() override { inner_->shutdown(); }
  void notice(std::string_view text) override { inner_->notice(text); }

 protected:
  Platform& inner() const { return *inner_; }

 private:
  std::unique_ptr<Platform> owned_;
  Platform* inner_;
};

}  // namespace kavrek
