// SPDX-License-Identifier: GPL-2.0-or-later
// Linked into every test program: a script that leaves the game waiting for
// nothing, or runs past its time limit, fails the test that ran it (the
// game itself just sees its display go away and ends).
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/SimPlatform.h"

namespace {

const bool installed = [] {
  kavrek::SimPlatform::setReporter([](const std::string& report) { ADD_FAILURE() << report; });
  return true;
}();

}  // namespace
