// SPDX-License-Identifier: GPL-2.0-or-later
// What a front end may use: the platform interface and its own headers.
#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/Platform.h"

std::string shown(const kavrek::Screen& s) {
  return kavrek::cp437::toUtf8(s.rowText(1)) + kavrek::keys::kEnter;
}
