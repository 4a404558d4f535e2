// SPDX-License-Identifier: GPL-2.0-or-later
// The window's pixels on an X server, shown without waiting for it. SDL
// hands a changed rectangle of a window's pixels to the X server and then
// waits for the answer to a round trip, every time: with a frame drawn for
// each change (a blinking cursor), that wait is a second wake-up of the
// game's thread for every frame. Here the pixels live in memory shared with
// the server, and showing a rectangle is one short request, sent at once;
// the server draws it in its own time (requests on one connection are
// carried out in order, so a later frame never comes before an earlier
// one). Where the window is not an X11 one, the server cannot share memory
// with us (a remote one) or lays out its pixels otherwise, nothing is set up
// and SDL's own way is used.
#pragma once

#include <SDL.h>

namespace kavrek {

class X11Present {
 public:
  X11Present() = default;
  ~X11Present() { detach(); }
  X11Present(const X11Present&) = delete;
  X11Present& operator=(const X11Present&) = delete;

  // For the window at its present size (again after each change of size).
  // False where it cannot be used.
  bool attach(SDL_Window* window);
  void detach();
  // The pixels to draw into (XRGB, the window's size); nullptr when not
  // attached.
  SDL_Surface* surface() const { return surface_; }
  // Shows the rectangle; false when not attached.
  bool put(const SDL_Rect& r);

 private:
  void* display_ = nullptr;  // Display*
  unsigned long window_ = 0;
  void* gc_ = nullptr;     // GC
  void* image_ = nullptr;  // XImage*
  void* shm_ = nullptr;    // XShmSegmentInfo*
  SDL_Surface* surface_ = nullptr;
};

}  // namespace kavrek
