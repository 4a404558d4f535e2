// SPDX-License-Identifier: GPL-2.0-or-later
// The game's shared state reaching up into a screen.
#pragma once

#include "console/Console.h"
#include "story/Scene.h"
