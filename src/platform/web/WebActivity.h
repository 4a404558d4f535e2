// SPDX-License-Identifier: GPL-2.0-or-later
// What the game is doing, as the page's script reads it: one JSON object
// with the wait ("nothing", "key", "enter", "line", "menu", "race"), the
// typed line, the menu's highlighted entry, the pictures and fields on the
// screen, the lines in English with their language and row, and whether the
// race's help is on, every text in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace kavrek::webactivity {

// The word the page uses for a kind of wait.
std::string_view awaitingName(Awaiting awaiting);

// `activity` as a JSON object.
std::string toJson(const Activity& activity);

// `utf8` as a JSON string, quotes included; control characters escaped.
std::string jsonString(std::string_view utf8);

}  // namespace kavrek::webactivity
