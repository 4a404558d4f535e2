// SPDX-License-Identifier: GPL-2.0-or-later
// A text of the game with a character that code page 437 does not have.
#include "platform/Cp437.h"

using namespace kavrek;

constexpr std::string_view kPrice = "Das Benzin kostet 90 €."_cp;
