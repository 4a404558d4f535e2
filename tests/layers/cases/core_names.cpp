// SPDX-License-Identifier: GPL-2.0-or-later
// Names the core guard refuses as calls are ordinary names everywhere else:
// a struct of the game with fields time and read (and write, exit, sleep,
// system), a parameter called time, members read and written, compiles with
// the core's rules.
#include <cstdint>
#include <string>

#include "console/Console.h"

namespace kavrek {

struct Entry {
  std::int64_t time = 0;  // the tick it was taken at
  bool read = false;
  bool write = false;
  int exit = 0;
  int sleep = 0;
  std::string system;
};

int useNames(Console& con, std::int64_t time) {
  Entry e;
  e.time = time;
  e.read = true;
  e.write = !e.read;
  e.exit = static_cast<int>(e.time % 7);
  e.sleep = e.exit + 1;
  e.system = "Kavrek";
  con.printLine(e.system);
  const Entry* p = &e;
  return p->exit + p->sleep + (p->read ? 1 : 0) + static_cast<int>(sizeof e.time);
}

}  // namespace kavrek
