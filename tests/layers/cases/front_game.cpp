// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/Game.h"
