// SPDX-License-Identifier: GPL-2.0-or-later
// On a game host the page runs in a frame of the host's page, which has the
// keyboard until the player clicks into the game: the page takes the focus
// as soon as it has loaded, so that the first key pressed starts the game.
'use strict';

window.addEventListener('load', () => window.focus());
