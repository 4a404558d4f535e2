// SPDX-License-Identifier: GPL-2.0-or-later
#include <array>

#include "texts/GameText.h"

namespace kavrek {

std::span<const GameText* const> languages() {
  // A new language: its file beside de.cpp and en.cpp, and its line here.
  static const std::array<const GameText*, 2> kAll = {&german(), &english()};
  return kAll;
}

const GameText* findLanguage(std::string_view tag) {
  for (const GameText* text : languages()) {
    if (text->language == tag) return text;
  }
  return nullptr;
}

}  // namespace kavrek
