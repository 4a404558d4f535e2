// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/WindowPlatform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/messages/Messages.h"
#include "platform/tty/Signals.h"
#include "platform/window/DisplayChoice.h"
#include "platform/window/WindowKeys.h"

namespace kavrek::window_icon {
extern const int kSize;
extern const std::uint32_t kPixels[];
}  // namespace kavrek::window_icon

namespace kavrek {
namespace {

// Video drivers that show nothing to anyone: SDL falls back to them when
// there is no display.
bool showsNothing(const char* driver) {
  if (!driver) return true;
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(driver, name) == 0) return true;
  }
  return false;
}

constexpr const char* kTitle = "Kavrek";
// The window's class (X11) and application ID (Wayland): the desktop entry's
// name, so that a task bar or dock puts the window under its launcher.
constexpr const char* kAppId = "io.github.kavrek.kavrek";

// The filling station, as in the icon theme.
void setIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(window_icon::kPixels),
                                                         window_icon::kSize, window_icon::kSize, 32,
                                                         window_icon::kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

WindowOptions windowOptionsFromEnvironment() {
  WindowOptions o;
  if (const char* a = std::getenv("KAVREK_ASPECT"); a && std::strcmp(a, "4:3") == 0) o.aspect43 = true;
  if (const char* f = std::getenv("KAVREK_SCALE")) {
    if (std::strcmp(f, "fill") == 0) o.scaling = WindowOptions::Scaling::Fill;
    if (std::strcmp(f, "whole") == 0) o.scaling = WindowOptions::Scaling::Whole;
  }
  return o;
}

WindowPlatform::WindowPlatform(VgaFont font, const WindowOptions& options)
    : font_(std::make_unique<VgaFont>(font)), options_(options), canvas_(*font_) {
  origin_ = now();
  canvas_.setContrast(options.contrast);
}

std::unique_ptr<WindowPlatform> WindowPlatform::open(VgaFont font, const WindowOptions& options,
                                                     std::string& error) {
  std::unique_ptr<WindowPlatform> p(new WindowPlatform(font, options));
  if (!p->create(error)) return nullptr;
  return p;
}

bool WindowPlatform::create(std::string& error) {
  // Pixels stay square and sharp; the screen saver may run while the game
  // waits for a key.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Signals are the program's, not SDL's: SDL would turn SIGINT and SIGTERM
  // into a closed window and the program would end with status 0.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the kind of display the environment names is tried.
  const display::Environment env = display::fromProcess();
  const display::Plan chosen = display::plan(env);
  if (!chosen.refusal.empty()) {
    error = chosen.refusal;
    return false;
  }
  // The class and application ID, unless the player set them.
  for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
    if (!std::getenv(name)) ::setenv(name, kAppId, 0);
  }
  bool up = false;
  if (chosen.drivers.empty()) {
    up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  } else {
    for (const std::string& driver : chosen.drivers) {
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_DEFAULT);
      up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      if (up) break;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  if (!up) {
    error = display::unreachable(env, SDL_GetError());
    return false;
  }
  videoUp_ = true;
  if (!options_.allowInvisible && showsNothing(SDL_GetCurrentVideoDriver())) {
    error = messages::format(
        "cannot open a window: there is no display to show it on (SDL's video driver %s shows nothing)",
        SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "(none)");
    return false;
  }
  // Three events of our own: a wake-up, a notice for the title, and a
  // signal that ends the game.
  wakeEvent_ = SDL_RegisterEvents(3);
  if (!watchSignals(error)) return false;

  const int height = options_.aspect43 ? vga::kWidth * 3 / 4 : vga::kHeight;
  int scale = options_.scale;
  if (scale <= 0) {
    // Twice the size if that fits the desktop (with room for a title bar),
    // else the plain size.
    scale = 2;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        (usable.w < vga::kWidth * 2 || usable.h < height * 2 + 40)) {
      scale = 1;
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, vga::kWidth * scale,
                             height * scale, flags);
  if (!window_) {
    error = messages::format("cannot open a window: %s", SDL_GetError());
    return false;
  }
  setIcon(window_);
  SDL_SetWindowMinimumSize(window_, vga::kWidth / 2, vga::kHeight / 2);
  using Drawing = WindowOptions::Drawing;
  // Someone who names a renderer wants it.
  const bool wantRenderer = options_.drawing == Drawing::Renderer ||
                            (options_.drawing == Drawing::Automatic && SDL_GetHint(SDL_HINT_RENDER_DRIVER));
  if (!wantRenderer) {
    // Straight into the window's own pixels, without a detour through a
    // graphics library; they must be 32-bit XRGB, as on any usual desktop.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    direct_ = surface_ && (surface_->format->format == SDL_PIXELFORMAT_RGB888 ||
                           surface_->format->format == SDL_PIXELFORMAT_ARGB8888);
    if (!direct_) surface_ = nullptr;
    if (direct_) attachX11();
  }
  if (!direct_ && options_.drawing != Drawing::Direct) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (!direct_ && !renderer_ && options_.drawing == Drawing::Direct) {
    // No pixels of the window's own in a usable form: SDL's software
    // renderer still draws with the CPU.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_ && !direct_) {
    error = messages::format("cannot draw in the window: %s", SDL_GetError());
    return false;
  }
  applyNotice();
  SDL_StartTextInput();
  open_ = true;
  layout();
  if (!texture_ && !direct_) {
    error = messages::format("cannot draw in the window: %s", SDL_GetError());
    return false;
  }
  refresh(true);
  return true;
}

WindowPlatform::~WindowPlatform() {
  shutdown();
}

bool WindowPlatform::watchSignals(std::string& error) {
  if (pipe2(stopWatcher_, O_CLOEXEC) != 0) {
    error = messages::format("cannot set up waiting: %s", std::strerror(errno));
    return false;
  }
  if (!tty::startEndingSignals(error)) return false;
  const Uint32 ended = wakeEvent_ + 2;
  const int stop = stopWatcher_[0];
  signalWatcher_ = std::thread([ended, stop] {
    for (;;) {
      pollfd fds[2] = {{tty::signalPipe(), POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      const tty::SignalNews news = tty::readSignalNews();
      if (news.hungUp || news.endRequested) {
        SDL_Event e{};
        e.type = ended;
        SDL_PushEvent(&e);
      }
    }
  });
  return true;
}

void WindowPlatform::stopWatchingSignals() {
  if (signalWatcher_.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t w = ::write(stopWatcher_[1], &stop, 1);
    signalWatcher_.join();
    tty::stopSignals();
  }
  for (int& fd : stopWatcher_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void WindowPlatform::shutdown() {
  open_ = false;
  stopWatchingSignals();
  // If SDL as a whole was shut down already (SDL_Quit elsewhere), the window
  // and everything in it went with it.
  x11_.detach();
  drawn_ = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  surface_ = nullptr;
  window_ = nullptr;
  videoUp_ = false;
}

Nanos WindowPlatform::now() {
  return clock_.now();
}

bool WindowPlatform::outputSize(int& w, int& h) {
  if (direct_) {
    // The window's own pixels (on some HiDPI systems fewer than the screen's).
    if (!surface_) return false;
    w = surface_->w;
    h = surface_->h;
    return w > 0 && h > 0;
  }
  return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0;
}

void WindowPlatform::layout() {
  if (direct_) {
    // A new size brings new window pixels.
    surface_ = SDL_GetWindowSurface(window_);
    attachX11();
    placePicture();
    canvas_.invalidate();
    return;
  }
  placePicture();
  // The picture is scaled by whole numbers on our side, only for the rows
  // that changed; what is left to the renderer is a copy (or, for 4:3 and
  // very small windows, a slight stretch).
  int scale = std::max(1, std::min(dst_.w / vga::kWidth, dst_.h / vga::kHeight));
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0) {
    scale = std::max(
        1, std::min({scale, info.max_texture_width / vga::kWidth, info.max_texture_height / vga::kHeight}));
  }
  if (texture_) SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (texture_ && scale == textureScale_) return;
  if (texture_) SDL_DestroyTexture(texture_);
  // Opaque pixels in the layout of the usual window surface, copied without
  // blending: for the software renderer a plain copy of memory.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               vga::kWidth * scale, vga::kHeight * scale);
  textureScale_ = scale;
  if (texture_) {
    SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  canvas_.invalidate();
}

SDL_Rect picturePlace(int w, int h, const WindowOptions& options, bool fullscreen, bool& smooth) {
  smooth = false;
  // The largest picture of a shape that fits, centred.
  const auto largest = [&](int shapeW, int shapeH) {
    int pw = w;
    int ph = w * shapeH / shapeW;
    if (ph > h) {
      ph = h;
      pw = h * shapeW / shapeH;
    }
    return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
  };
  if (options.aspect43) return largest(4, 3);
  const SDL_Rect filled = largest(vga::kWidth, vga::kHeight);
  const int scale = std::min(w / vga::kWidth, h / vga::kHeight);
  using Scaling = WindowOptions::Scaling;
  const bool fill =
      options.scaling == Scaling::Fill ||
      (options.scaling == Scaling::Automatic && fullscreen && scale * vga::kWidth * 4 < filled.w * 3);
  if (fill) {
    smooth = true;
    return filled;
  }
  if (scale >= 1) {
    return SDL_Rect{(w - vga::kWidth * scale) / 2, (h - vga::kHeight * scale) / 2, vga::kWidth * scale,
                    vga::kHeight * scale};
  }
  // A window smaller than the picture: shrink it, keeping its shape.
  return filled;
}

void WindowPlatform::placePicture() {
  int w = 0;
  int h = 0;
  if (!outputSize(w, h)) return;
  dst_ = picturePlace(w, h, options_, fullscreen(), smooth_);
}

void WindowPlatform::refresh(bool force) {
  if (!open_) return;
  if (direct_) {
    if (!surface_) return;
    const auto changed = canvas_.update(screen_, vga::phasesAt(now() - origin_));
    if (!changed && !force) return;
    drawDirect(changed, force);
    ++frames_;
    return;
  }
  if (!texture_) return;
  const auto changed = canvas_.update(screen_, vga::phasesAt(now() - origin_));
  if (changed) upload(changed->first, changed->second);
  if (!changed && !force) return;
  draw();
  SDL_RenderPresent(renderer_);
  ++frames_;
}

void WindowPlatform::draw() {
  // Black around the picture; only the borders are filled, as the picture
  // covers the rest.
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const SDL_Rect borders[4] = {
      {0, 0, w, dst_.y},
      {0, dst_.y + dst_.h, w, h - dst_.y - dst_.h},
      {0, dst_.y, dst_.x, dst_.h},
      {dst_.x + dst_.w, dst_.y, w - dst_.x - dst_.w, dst_.h},
  };
  for (const SDL_Rect& b : borders) {
    if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst_);
}

namespace {

// Pixel rows [firstRow, endRow) of the 720 x 400 picture, each pixel as an
// s x s square, into memory where `dest` is the place of row firstRow.
void scaleRows(const std::uint32_t* picture, int firstRow, int endRow, int s, void* dest, int pitch) {
  for (int y = firstRow; y < endRow; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(static_cast<char*>(dest) +
                                                  static_cast<std::ptrdiff_t>(y - firstRow) * s * pitch);
    const std::uint32_t* from = picture + static_cast<std::size_t>(y) * vga::kWidth;
    if (s == 1) {
      std::memcpy(line, from, vga::kWidth * 4);
    } else {
      for (int x = 0; x < vga::kWidth; ++x) std::fill_n(line + x * s, s, from[x]);
    }
    for (int k = 1; k < s; ++k) {
      std::memcpy(reinterpret_cast<char*>(line) + static_cast<std::ptrdiff_t>(k) * pitch, line,
                  static_cast<std::size_t>(vga::kWidth * s) * 4);
    }
  }
}

}  // namespace

void WindowPlatform::drawDirect(std::optional<std::pair<int, int>> rows, bool everything) {
  if (dst_.x < 0 || dst_.y < 0 || dst_.x + dst_.w > drawn_->w || dst_.y + dst_.h > drawn_->h) return;
  const bool whole = dst_.w % vga::kWidth == 0 && dst_.h % vga::kHeight == 0 &&
                     dst_.w / vga::kWidth == dst_.h / vga::kHeight;
  if (!whole || everything) {
    SDL_FillRect(drawn_, nullptr, 0);
    if (!whole) {
      // 4:3 or a window smaller than the picture: a stretch of the whole.
      SDL_Surface* picture =
          SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(canvas_.pixels().data()), vga::kWidth,
                                             vga::kHeight, 32, vga::kWidth * 4, SDL_PIXELFORMAT_RGB888);
      if (picture) {
        SDL_Rect to = dst_;
        // Filling: smoothly, where the window's pixels are laid out as the
        // picture's (the usual case); else, and for 4:3, the nearest pixel.
        if (!smooth_ || drawn_->format->format != SDL_PIXELFORMAT_RGB888 ||
            SDL_SoftStretchLinear(picture, nullptr, drawn_, &to) != 0) {
          SDL_BlitScaled(picture, nullptr, drawn_, &to);
        }
        SDL_FreeSurface(picture);
      }
      showWhole();
      return;
    }
    rows = std::pair{0, vga::kHeight};
  }
  if (!rows) return;
  const int s = dst_.w / vga::kWidth;
  if (SDL_MUSTLOCK(drawn_)) SDL_LockSurface(drawn_);
  void* dest = static_cast<char*>(drawn_->pixels) +
               static_cast<std::ptrdiff_t>(dst_.y + rows->first * s) * drawn_->pitch +
               static_cast<std::ptrdiff_t>(dst_.x) * 4;
  scaleRows(canvas_.pixels().data(), rows->first, rows->second, s, dest, drawn_->pitch);
  if (SDL_MUSTLOCK(drawn_)) SDL_UnlockSurface(drawn_);
  if (everything) {
    showWhole();
  } else {
    showRect(SDL_Rect{dst_.x, dst_.y + rows->first * s, dst_.w, (rows->second - rows->first) * s});
  }
}

void WindowPlatform::attachX11() {
  drawn_ = surface_;
  if (!surface_) return;
  if (x11_.attach(window_) && x11_.surface()->w == surface_->w && x11_.surface()->h == surface_->h) {
    drawn_ = x11_.surface();
  } else {
    x11_.detach();
  }
}

void WindowPlatform::showRect(const SDL_Rect& r) {
  if (!x11_.put(r)) SDL_UpdateWindowSurfaceRects(window_, &r, 1);
}

void WindowPlatform::showWhole() {
  if (!drawn_ || !x11_.put(SDL_Rect{0, 0, drawn_->w, drawn_->h})) SDL_UpdateWindowSurface(window_);
}

void WindowPlatform::upload(int firstRow, int endRow) {
  const int s = textureScale_;
  const SDL_Rect rect{0, firstRow * s, vga::kWidth * s, (endRow - firstRow) * s};
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &rect, &target, &pitch) != 0) return;
  scaleRows(canvas_.pixels().data(), firstRow, endRow, s, target, pitch);
  SDL_UnlockTexture(texture_);
}

void WindowPlatform::redrawAll() {
  canvas_.invalidate();
  refresh(true);
}

void WindowPlatform::present(const Screen& screen) {
  screen_ = screen;
  refresh(false);
}

void WindowPlatform::notice(std::string_view text) {
  {
    std::lock_guard lock(noticeMutex_);
    pendingNotice_ = std::string(text);
  }
  // Brings the game's thread to the title without ending its wait.
  if (!open_) return;
  SDL_Event e{};
  e.type = wakeEvent_ + 1;
  SDL_PushEvent(&e);
}

void WindowPlatform::applyNotice() {
  std::optional<std::string> text;
  {
    std::lock_guard lock(noticeMutex_);
    text.swap(pendingNotice_);
  }
  if (!text || !window_) return;
  const std::string title = text->empty() ? std::string(kTitle) : std::string(kTitle) + " \u2014 " + *text;
  SDL_SetWindowTitle(window_, title.c_str());
}

std::string WindowPlatform::title() const {
  return window_ ? SDL_GetWindowTitle(window_) : "";
}

void WindowPlatform::wake() {
  if (!open_ || wakePending_.exchange(true)) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  if (SDL_PushEvent(&e) != 1) wakePending_ = false;
}

bool WindowPlatform::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowPlatform::toggleFullscreen() {
  SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  layout();
  refresh(true);
}

void WindowPlatform::keyDown(const SDL_KeyboardEvent& key, std::vector<KeyEvent>& out) {
  using Kind = windowkeys::KeyMeaning::Kind;
  // A key that types a character is followed by its text event: take that
  // along, so that one press is one key-down with its code. A text event
  // after a key with a code of its own (Alt+A types "a" in some layouts)
  // belongs to the press as well and is dropped.
  // A wake-up pushed by the sound thread (or a notice) may have landed
  // between the two.
  SDL_Event ahead[4];
  const int seen = SDL_PeepEvents(ahead, 4, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  int i = 0;
  while (i < seen && (ahead[i].type == wakeEvent_ || ahead[i].type == wakeEvent_ + 1)) ++i;
  SDL_Event next{};
  const bool text = i < seen && ahead[i].type == SDL_TEXTINPUT;
  if (text) SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);

  if (windowkeys::isFullscreenToggle(key.keysym.sym, key.keysym.mod)) {
    if (!key.repeat) toggleFullscreen();
    return;
  }
  const auto meaning = windowkeys::translateKeyDown(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
  // A key SDL could not name (a key just mapped, as input tools do) still
  // types what its text says.
  if (meaning.kind != Kind::Code && text) {
    const auto codes = windowkeys::textCodes(next.text.text);
    if (codes.empty()) {
      out.push_back(KeyEvent{});
      return;
    }
    // A composed text of several characters: one key-down for each.
    for (const auto& c : codes) out.push_back(KeyEvent{c});
    return;
  }
  out.push_back(KeyEvent{meaning.kind == Kind::Code ? meaning.code : std::string()});
}

void WindowPlatform::handle(const SDL_Event& e, std::vector<KeyEvent>& out) {
  if (e.type == wakeEvent_) {
    wakePending_ = false;
    woken_ = true;
    return;
  }
  if (e.type == wakeEvent_ + 1) {
    applyNotice();
    return;
  }
  if (e.type == wakeEvent_ + 2) {
    closed_ = true;  // asked to end: as if the window were closed
    return;
  }
  switch (e.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_KEYDOWN: keyDown(e.key, out); break;
    case SDL_TEXTINPUT:
      // Text without a key-down of its own (an input method's result).
      for (const auto& c : windowkeys::textCodes(e.text.text)) out.push_back(KeyEvent{c});
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          layout();
          refresh(true);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: refresh(true); break;
        default:
          // Losing the focus needs nothing: no key is held on our side, and
          // SDL lets go of its modifiers itself.
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone: make a new one.
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      textureScale_ = 0;
      layout();
      refresh(true);
      break;
    case SDL_RENDER_TARGETS_RESET:
      canvas_.invalidate();
      refresh(true);
      break;
    default: break;
  }
}

bool WindowPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  const std::size_t before = out.size();
  woken_ = false;
  for (;;) {
    if (closed_) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, out);
    if (closed_) return false;
    if (out.size() > before || woken_) return true;
    // The blinkers may have turned while we were busy.
    refresh(false);
    const Nanos t = now();
    if (t >= deadline) return true;

    const Nanos sinceOrigin = t - origin_;
    const bool cursorBlinks = screen_.cursorVisible && vga::cursorRows(screen_.scanFirst, screen_.scanLast);
    const Nanos turn = vga::nextPhaseChange(sinceOrigin, canvas_.anyBlinking(), cursorBlinks);
    Nanos until = deadline;
    if (turn != kForever) until = std::min(until, origin_ + turn);

    if (beforeBlock_) beforeBlock_();
    int got = 0;
    if (until == kForever) {
      got = SDL_WaitEvent(&e);
    } else {
      // SDL counts whole milliseconds of its own clock, and its count of
      // them may run up to two ahead of the time gone by (its millisecond
      // is cut from seconds and nanoseconds apart): two more, so that the
      // wake-up finds the blinker turned.
      const Nanos ms = (until - t + 999'999) / 1'000'000 + 2;
      got = SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<Nanos>(ms, 1, INT_MAX / 2)));
    }
    ++wakeUps_;
    if (got) handle(e, out);
  }
}

std::vector<std::uint32_t> WindowPlatform::readPixels(int& width, int& height) {
  width = 0;
  height = 0;
  if (direct_) {
    if (!drawn_) return {};
    width = drawn_->w;
    height = drawn_->h;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      std::memcpy(px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                  static_cast<const char*>(drawn_->pixels) + static_cast<std::ptrdiff_t>(y) * drawn_->pitch,
                  static_cast<std::size_t>(width) * 4);
    }
    return px;
  }
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return {};
  std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Draw once more so that the back buffer holds the picture.
  draw();
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), width * 4) != 0)
    return {};
  SDL_RenderPresent(renderer_);
  return px;
}

}  // namespace kavrek
