// SPDX-License-Identifier: GPL-2.0-or-later
// Where the tests and the harnesses put the files they make: the folder the
// test run names (TEST_TMPDIR: each build's own test-tmp/), else TMPDIR,
// else /tmp. Always ends in a slash.
#pragma once

#include <cstdlib>
#include <string>

namespace kavrek::testing {

inline std::string testTempDir() {
  std::string dir;
  for (const char* name : {"TEST_TMPDIR", "TMPDIR"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      dir = v;
      break;
    }
  }
  if (dir.empty()) dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// A name for mkstemp or mkdtemp there: testTempDir() + stem + "-XXXXXX".
inline std::string testTempTemplate(const std::string& stem) {
  return testTempDir() + stem + "-XXXXXX";
}

}  // namespace kavrek::testing
