// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sim/Script.h"

#include "platform/Cp437.h"

namespace kavrek {

Script::Script(SimPlatform& sim) : sim_(sim) {
  // The handler keeps this object's address and the destructor clears it through sim_, so the
  // platform must outlive the script.
  sim_.setIdleHandler([this](SimPlatform& s) { onIdle(s); });
}

Script::~Script() {
  sim_.setIdleHandler(nullptr);
}

Script& Script::when(std::string text, std::vector<std::string> keys, Nanos settle) {
  // Converted here because onIdle() looks for it in rows held as code page 437 bytes.
  steps_.push_back({cp437::fromUtf8(text), std::move(keys), settle, nullptr});
  return *this;
}

Script& Script::whenType(std::string text, std::string bytes, Nanos settle) {
  std::vector<std::string> keys;
  for (char c : bytes) keys.emplace_back(1, c);
  return when(std::move(text), std::move(keys), settle);
}

Script& Script::then(std::vector<std::string> keys, Nanos settle) {
  steps_.push_back({std::string(), std::move(keys), settle, nullptr});
  return *this;
}

Script& Script::check(std::string text, std::function<void(SimPlatform&)> fn) {
  steps_.push_back({cp437::fromUtf8(text), {}, 0, std::move(fn)});
  return *this;
}

bool Script::shows(const SimPlatform& sim, const std::string& text) const {
  if (text.empty()) return true;
  for (int r = 1; r <= Screen::kRows; ++r) {
    if (sim.shown().rowText(r).find(text) != std::string::npos) return true;
  }
  return false;
}

void Script::onIdle(SimPlatform& sim) {
  // Checks whose text is shown run one after another in a single call, but a step without a
  // callback ends it, so the game can answer its keys first.
  while (next_ < steps_.size() && shows(sim, steps_[next_].text)) {
    Step& step = steps_[next_++];
    if (step.fn) {
      step.fn(sim);
      continue;
    }
    // Each press counts from the last scheduled key: on an empty queue, the defaults put three
    // keys 50, 70 and 90 ms from now.
    Nanos gap = step.settle;
    for (auto& k : step.keys) {
      sim.press(k, gap);
      gap = spacing;
    }
    return;
  }
}

}  // namespace kavrek
