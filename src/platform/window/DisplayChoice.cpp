// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/DisplayChoice.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/messages/Messages.h"

namespace kavrek::display {
namespace {

// Chooses the SDL video drivers to try for the window and words the message when none will do.
// fromProcess takes one snapshot of the settings, plan turns it into a list of drivers or a
// refusal, and unreachable explains a failed opening from the same kind of snapshot and SDL's
// error.
std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  // An empty variable counts as unset, so front() in waylandReachable has a character to read.
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

}  // namespace

Environment fromProcess() {
  Environment env;
  env.display = variable("DISPLAY");
  env.waylandDisplay = variable("WAYLAND_DISPLAY");
  env.runtimeDir = variable("XDG_RUNTIME_DIR");
  // SDL_GetHint also reads SDL_VIDEODRIVER from the environment.
  if (const char* d = SDL_GetHint(SDL_HINT_VIDEODRIVER); d && *d) env.videoDriver = d;
  return env;
}

bool waylandReachable(const Environment& env) {
  // An absolute socket path stands alone, but a bare name such as wayland-0 is looked up in the
  // runtime directory. Only the settings are examined; no connection is tried.
  return env.waylandDisplay && (env.waylandDisplay->front() == '/' || env.runtimeDir);
}

Plan plan(const Environment& env) {
  using messages::format;
  using messages::tr;
  Plan p;
  // With a driver named explicitly, the plan stays empty: no drivers and no refusal.
  if (env.videoDriver) return p;
  if (env.display) p.drivers.push_back("x11");
  if (waylandReachable(env)) p.drivers.push_back("wayland");
  if (!p.drivers.empty()) return p;
  // Getting here with a Wayland display means its name is relative and there is no runtime
  // directory.
  if (env.waylandDisplay) {
    p.refusal = format(
        "cannot open a window: the Wayland display WAYLAND_DISPLAY=%s cannot be reached, as "
        "XDG_RUNTIME_DIR is not set",
        env.waylandDisplay->c_str());
  } else {
    p.refusal =
        tr("cannot open a window: there is no display to show it on (neither DISPLAY nor "
           "WAYLAND_DISPLAY is set)");
  }
  return p;
}

std::string unreachable(const Environment& env, const std::string& sdlError) {
  using messages::format;
  if (env.videoDriver) {
    return format("cannot open a window with SDL_VIDEODRIVER=%s: %s", env.videoDriver->c_str(),
                  sdlError.c_str());
  }
  // Both displays are blamed only if plan listed both drivers; with an unreachable Wayland name,
  // the X message below is used.
  if (env.display && waylandReachable(env)) {
    return format(
        "cannot open a window: neither the Wayland display WAYLAND_DISPLAY=%s nor the X display "
        "DISPLAY=%s can be reached",
        env.waylandDisplay->c_str(), env.display->c_str());
  }
  if (env.waylandDisplay && !env.display) {
    return format("cannot open a window: the Wayland display WAYLAND_DISPLAY=%s cannot be reached",
                  env.waylandDisplay->c_str());
  }
  if (env.display) {
    return format("cannot open a window: the X display DISPLAY=%s cannot be reached", env.display->c_str());
  }
  return format("cannot open a window: %s", sdlError.c_str());
}

}  // namespace kavrek::display
