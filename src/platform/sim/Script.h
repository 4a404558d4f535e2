// SPDX-License-Identifier: GPL-2.0-or-later
// A playthrough script for the simulated platform: a list of steps, each
// "once the screen shows this text, press these keys". The steps run in
// order whenever the game waits with no key scheduled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"

namespace kavrek {

class Script {
 public:
  explicit Script(SimPlatform& sim);
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Once the shown screen contains `text` (UTF-8, anywhere on one row),
  // wait `settle` more and type `keys` (code page 437 bytes or key code
  // strings, one per element), `spacing` apart.
  Script& when(std::string text, std::vector<std::string> keys, Nanos settle = 50 * kMillis);
  // Same, with each byte of a string as one key.
  Script& whenType(std::string text, std::string bytes, Nanos settle = 50 * kMillis);
  // At the next wait, whatever is shown.
  Script& then(std::vector<std::string> keys, Nanos settle = 50 * kMillis);
  // Runs a callback (to look at the screen) once `text` is shown.
  Script& check(std::string text, std::function<void(SimPlatform&)> fn);

  Nanos spacing = 20 * kMillis;
  bool done() const { return next_ >= steps_.size(); }
  std::size_t stepsDone() const { return next_; }

 private:
  struct Step {
    std::string text;  // code page 437; empty = any screen
    std::vector<std::string> keys;
    Nanos settle;
    std::function<void(SimPlatform&)> fn;
  };
  void onIdle(SimPlatform& sim);
  bool shows(const SimPlatform& sim, const std::string& text) const;

  SimPlatform& sim_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

}  // namespace kavrek
