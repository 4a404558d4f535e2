// SPDX-License-Identifier: GPL-2.0-or-later
// A screen that reaches up to the loop that runs it.
#pragma once

#include "game/Game.h"
#include "top/RunGame.h"
