// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal can do: first guessed from its name and environment,
// then asked of the terminal itself. The questions go out before the first
// frame and nobody waits for them: the answers are read among the keys
// whenever they come.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/Renderer.h"
#include "platform/tty/KeyParser.h"

namespace kavrek::term {

// The terminal's answers arrive among the keys, read by the key parser.
using tty::Input;
using tty::KeyParser;

// Colours by the terminal's name (TERM) and COLORTERM: direct colour where
// COLORTERM says truecolor or 24bit, the 256-colour palette where TERM says
// 256color, the 16 ANSI colours otherwise.
ColourMode coloursFromEnvironment(const char* term, const char* colourTerm);

// The Linux console (TERM=linux...): its own cursor shapes, no string
// sequences, modifier keys readable directly.
bool isLinuxConsole(const char* term);

// Why the game cannot be shown on a terminal of this name (unset, "dumb",
// or one whose description lacks cursor addressing); empty when it can.
std::string whyTerminalCannotShow(const char* term);

// The direct colour set before the status request of the colour probe: one
// the terminal could not have kept by rounding to a palette.
constexpr int kProbeRed = 1, kProbeGreen = 2, kProbeBlue = 3;

// The bytes asked at start: with `probeColour`, a direct colour set, the
// request for the colours in force and a reset; then the keyboard
// protocol's flags and the device attributes (answered by every terminal
// worth the name, and always last).
std::string startQueries(bool probeColour);

// True when a status report (the body of ESC P ... ESC \) says that the
// probe's direct colour is in force: "1$r" and an SGR holding 38;2;1;2;3
// (or its colon form 38:2::1:2:3 or 38:2:1:2:3).
bool reportsDirectColour(std::string_view report);

// What the terminal has said so far.
class Answers {
 public:
  enum class News { None, KeyboardProtocol, DirectColour, Attributes };
  // Looks at one input; tells what it brought that was not known before.
  News take(const Input& in);

  bool keyboardProtocol() const { return keyboardProtocol_; }
  bool directColour() const { return directColour_; }
  bool attributesSeen() const { return attributesSeen_; }

 private:
  bool keyboardProtocol_ = false;
  bool directColour_ = false;
  bool attributesSeen_ = false;
};

// Reads `fd` until the answer to a device-attributes query arrives or
// `timeout` (ns) has passed: what was read meanwhile is parsed and appended
// to `inputs`. True when the answer came. Used to know that every report a
// terminal sent before it has been read.
bool readUntilAttributes(int fd, KeyParser& parser, Nanos timeout, std::vector<Input>& inputs);

}  // namespace kavrek::term
