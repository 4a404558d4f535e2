// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's description in the terminfo database: can it place the
// cursor? (Kept apart: <term.h> defines a macro for every capability name.)
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/messages/Messages.h"
#include "platform/terminal/TerminalQueries.h"

// clang-format off
#include <term.h>
// clang-format on

namespace kavrek::term {

std::string whyTerminalCannotShow(const char* term) {
  if (term == nullptr || *term == '\0')
    return messages::tr("TERM is not set, so the kind of terminal is unknown");
  const std::string name = term;
  if (name == "dumb") return messages::format("this terminal (TERM=%s) cannot place the cursor", "dumb");
  // A name the database does not know is taken to be a usual VT-like
  // terminal (its description may simply not be installed).
  int found = 0;
  if (setupterm(name.c_str(), STDOUT_FILENO, &found) != 0 || found != 1) return {};
  const char* move = tigetstr("cup");
  const bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (canMove) return {};
  return messages::format("this terminal (TERM=%s) cannot place the cursor", name.c_str());
}

}  // namespace kavrek::term
