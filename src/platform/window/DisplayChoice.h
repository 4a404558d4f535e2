// SPDX-License-Identifier: GPL-2.0-or-later
// Which display the window goes to, from what the environment names, and
// what to tell the player when there is none or it cannot be reached.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavrek::display {

// The variables that name a display (nullopt: not set).
struct Environment {
  std::optional<std::string> display;         // DISPLAY (X11)
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> videoDriver;     // SDL_VIDEODRIVER (or the hint)
  std::optional<std::string> runtimeDir;      // XDG_RUNTIME_DIR, where Wayland's sockets are
};

Environment fromProcess();

struct Plan {
  // The SDL video drivers to try, in turn; empty: SDL's own choice (the
  // player named one).
  std::vector<std::string> drivers;
  // Set when there is nothing to try: what to tell the player.
  std::string refusal;
};

// Only the kind of display the environment names is tried (X11 first where
// both are named, as SDL does), so that looking for another kind prints
// nothing of its own, and SDL never falls back to a driver that shows
// nothing. A Wayland display named by a relative name needs XDG_RUNTIME_DIR.
Plan plan(const Environment& env);

// The one-line reason for the player when SDL could not open the display
// that `env` names (sdlError: what SDL said).
std::string unreachable(const Environment& env, const std::string& sdlError);

}  // namespace kavrek::display
