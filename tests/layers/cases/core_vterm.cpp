// SPDX-License-Identifier: GPL-2.0-or-later
#include <vterm.h>
