// SPDX-License-Identifier: GPL-2.0-or-later
// Texts of the game as code page 437: umlauts, sharp s, the German quotes
// and the full block are there.
#include "platform/Cp437.h"

using namespace kavrek;

static_assert("Menü"_cp == "Men\x81");
static_assert("ÄÖÜäöüß"_cp == "\x8e\x99\x9a\x84\x94\x81\xe1");
static_assert("»Nun steigen Sie ein!«"_cp.front() == '\xaf');
static_assert("█"_cp == "\xdb");
static_assert(""_cp.empty());
