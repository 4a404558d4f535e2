// SPDX-License-Identifier: GPL-2.0-or-later
// On the game core's include path only: the game does not use this header.
#error "the game core uses no platform header: vterm.h belongs in a front end"
