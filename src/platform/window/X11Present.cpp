// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/X11Present.h"

#include <SDL_syswm.h>

#ifdef KAVREK_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <algorithm>

namespace kavrek {

#ifdef KAVREK_X11
namespace {

// Xlib reports a refused request through an error handler rather than a return value, so this flag
// carries the answer from noteFailure back to attach().
bool attachFailed = false;
int noteFailure(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

}  // namespace

// Starts by releasing any earlier attachment, so it can be called again for the same or another
// window. The image takes the window's size at this moment. Members are filled in only after every
// step has worked, so a false return leaves the object detached.
bool X11Present::attach(SDL_Window* window) {
  detach();
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  XWindowAttributes attrs{};
  if (!display || !XShmQueryExtension(display) || !XGetWindowAttributes(display, xwindow, &attrs) ||
      !attrs.visual || attrs.width <= 0 || attrs.height <= 0)
    return false;
  // Drawing happens in SDL's RGB888 layout, 0xRRGGBB in 32 bits, and the pixels reach the server
  // unconverted, so any other visual is turned down.
  const Visual* v = attrs.visual;
  if ((attrs.depth != 24 && attrs.depth != 32) || v->red_mask != 0xFF0000 || v->green_mask != 0x00FF00 ||
      v->blue_mask != 0x0000FF)
    return false;
  auto* shm = new XShmSegmentInfo{};
  XImage* image =
      XShmCreateImage(display, attrs.visual, static_cast<unsigned>(attrs.depth), ZPixmap, nullptr, shm,
                      static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height));
  const bool lilEndian = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  if (!image || image->bits_per_pixel != 32 || image->byte_order != (lilEndian ? LSBFirst : MSBFirst)) {
    if (image) XDestroyImage(image);
    delete shm;
    return false;
  }
  shm->shmid = shmget(
      IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height),
      IPC_CREAT | 0600);
  void* at = shm->shmid >= 0 ? shmat(shm->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  // shmat signals failure with -1, not null; a failed shmget is given the same value, so one test
  // covers both.
  if (at == reinterpret_cast<void*>(-1)) {
    if (shm->shmid >= 0) shmctl(shm->shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    delete shm;
    return false;
  }
  shm->shmaddr = image->data = static_cast<char*>(at);
  shm->readOnly = False;
  // The server attaches the memory, or says it cannot (it is on another
  // machine): asked once, here.
  XSync(display, False);
  // The sync before this leaves errors of earlier requests to the previous handler. The one after
  // XShmAttach makes a refusal arrive while noteFailure is still installed.
  attachFailed = false;
  auto* before = XSetErrorHandler(noteFailure);
  const bool attached = XShmAttach(display, shm) != 0;
  XSync(display, False);
  XSetErrorHandler(before);
  // Gone once both sides have let go of it.
  shmctl(shm->shmid, IPC_RMID, nullptr);
  // The surface borrows the shared memory: freeing it leaves the pixels alone, and it must not be
  // used after shmdt.
  SDL_Surface* surface = attached && !attachFailed ? SDL_CreateRGBSurfaceWithFormatFrom(
                                                         image->data, image->width, image->height, 32,
                                                         image->bytes_per_line, SDL_PIXELFORMAT_RGB888)
                                                   : nullptr;
  GC gc = surface ? XCreateGC(display, xwindow, 0, nullptr) : nullptr;
  // A null gc stands for a refused attach, a missing surface or a failed XCreateGC, so each
  // resource is checked before it is undone.
  if (!gc) {
    if (surface) SDL_FreeSurface(surface);
    if (attached && !attachFailed) XShmDetach(display, shm);
    XSync(display, False);
    shmdt(shm->shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    delete shm;
    return false;
  }
  display_ = display;
  window_ = xwindow;
  gc_ = gc;
  image_ = image;
  shm_ = shm;
  surface_ = surface;
  return true;
}

// image_ marks a complete attachment, which makes a second call harmless. The display is SDL's and
// stays open, so this has to run while that connection still exists.
void X11Present::detach() {
  if (!image_) return;
  auto* display = static_cast<Display*>(display_);
  auto* shm = static_cast<XShmSegmentInfo*>(shm_);
  auto* image = static_cast<XImage*>(image_);
  SDL_FreeSurface(surface_);
  XFreeGC(display, static_cast<GC>(gc_));
  XShmDetach(display, shm);
  XSync(display, False);  // the server is done with the memory
  shmdt(shm->shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
  delete shm;
  display_ = nullptr;
  window_ = 0;
  gc_ = nullptr;
  image_ = nullptr;
  shm_ = nullptr;
  surface_ = nullptr;
}

bool X11Present::put(const SDL_Rect& r) {
  if (!image_) return false;
  // Both edges are clamped before subtracting, so a part outside is cut off: x = -10 with width 30
  // gives x = 0 and width 20.
  const int x = std::clamp(r.x, 0, surface_->w);
  const int y = std::clamp(r.y, 0, surface_->h);
  const int w = std::clamp(r.x + r.w, 0, surface_->w) - x;
  const int h = std::clamp(r.y + r.h, 0, surface_->h) - y;
  auto* display = static_cast<Display*>(display_);
  if (w > 0 && h > 0)
    XShmPutImage(display, window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), x, y, x, y,
                 static_cast<unsigned>(w), static_cast<unsigned>(h), False);
  XFlush(display);
  return true;
}

#else

// Without KAVREK_X11 attaching always fails, and the caller has to draw another way.
bool X11Present::attach(SDL_Window*) {
  return false;
}
void X11Present::detach() {}
bool X11Present::put(const SDL_Rect&) {
  return false;
}

#endif

}  // namespace kavrek
