// SPDX-License-Identifier: GPL-2.0-or-later
// What an X server shows of a window: its size, how many of its pixels are
// not black, and a checksum of them all, on one line. For the tests that
// look at the game's window from outside. Usage: shown_pixels WINDOW-ID
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shown_pixels WINDOW-ID\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const Window w = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a)) return 1;
  XImage* im = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                         AllPlanes, ZPixmap);
  if (!im) return 1;
  long lit = 0;
  unsigned long sum = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(im, x, y) & 0xFFFFFF;
      if (p != 0) ++lit;
      sum = sum * 31 + p;
    }
  }
  std::printf("%dx%d %ld %lx\n", a.width, a.height, lit, sum);
  XDestroyImage(im);
  XCloseDisplay(d);
  return 0;
}
