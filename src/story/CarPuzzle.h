// SPDX-License-Identifier: GPL-2.0-or-later
// The seven police cars: only one of them has its engine running, and the
// player must name it to drive away. Hints on request; a reply that is no car
// number is wiped from its row and asked for again in place.
#pragma once

#include "game/Game.h"
#include "story/Scenes.h"

namespace kavrek {

// Runs the puzzle from its question; returns PuzzleSolved for the right car
// and WrongCar for any other.
SceneId runCarPuzzle(Game& game);
}  // namespace kavrek
