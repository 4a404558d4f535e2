// SPDX-License-Identifier: GPL-2.0-or-later
// The window front end: the text screen in an SDL2 window, drawn as the VGA
// drew it, with the keyboard of the window as the PC's keyboard.
//
// The picture is 720 x 400 pixels, scaled by whole numbers and centred on
// black; KAVREK_ASPECT=4:3 stretches it to the 4:3 shape of the monitors of
// its day instead. Full screen fills the display in the picture's shape,
// scaled smoothly, where whole numbers would leave the picture less than
// three quarters of that size (a display of 1280 x 800, too small for twice
// the picture, is filled from side to side instead of showing it at 56 % of
// the width). KAVREK_SCALE=fill fills the window too, KAVREK_SCALE=whole
// keeps whole numbers in full screen as well. Alt+Enter or F11 switch to full screen and
// back. Closing the window ends the program as if the game had ended it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/clock/DayClock.h"
#include "platform/vga/VgaFont.h"
#include "platform/vga/VgaRender.h"
#include "platform/window/X11Present.h"

namespace kavrek {

struct WindowOptions {
  bool aspect43 = false;  // stretch to 4:3 instead of whole-number scaling
  bool contrast = false;  // the high-contrast choice (platform/Contrast.h)
  // Whole numbers, or the largest picture of its shape, smoothly scaled:
  // Automatic fills in full screen where whole numbers fall short.
  enum class Scaling { Automatic, Whole, Fill };
  Scaling scaling = Scaling::Automatic;
  bool fullscreen = false;
  bool hidden = false;  // for tests: no window on the screen
  // For tests only: accept a video driver that shows nothing (SDL's
  // offscreen driver). Otherwise such a driver, which SDL falls back to
  // when there is no display, is refused with a message.
  bool allowInvisible = false;
  int scale = 0;  // first window size as a multiple of 720 x 400; 0 = as fits the display
  // How the picture reaches the window: straight into the window's own
  // pixels, sending only the rows that changed (no graphics library loaded,
  // and the fastest way for a picture that changes a few rows at a time), or
  // through SDL's renderer. Automatic draws directly unless SDL_RENDER_DRIVER
  // names a renderer or the window has no pixels of its own to draw into.
  enum class Drawing { Automatic, Renderer, Direct };
  Drawing drawing = Drawing::Automatic;
};

// KAVREK_ASPECT=4:3 sets aspect43, KAVREK_SCALE=fill or whole the scaling.
WindowOptions windowOptionsFromEnvironment();

// Where the picture goes in a window (or display) of w x h pixels; `smooth`
// says it is filled, to be scaled smoothly rather than by whole pixels.
SDL_Rect picturePlace(int w, int h, const WindowOptions& options, bool fullscreen, bool& smooth);

class WindowPlatform : public Platform {
 public:
  // Initialises SDL's video and opens the window. Returns nullptr with a
  // one-line reason in `error` when no window can be opened.
  static std::unique_ptr<WindowPlatform> open(VgaFont font, const WindowOptions& options, std::string& error);
  ~WindowPlatform() override;
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  Nanos now() override;
  void present(const Screen& screen) override;
  // Reports a closed window by returning false.
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void wake() override;
  void shutdown() override;
  // Shown in the window's title: "Kavrek — <text>" (the title alone for an
  // empty text). Safe from any thread; the title changes on the game's.
  void notice(std::string_view text) override;

  // --- for tests and benchmarks ---------------------------------------------
  // Called each time wait() is about to block (a test pushes its events here,
  // so they arrive while the game waits).
  void setBeforeBlock(std::function<void()> hook) { beforeBlock_ = std::move(hook); }
  // Where the picture lies in the window's pixels.
  SDL_Rect pictureRect() const { return dst_; }
  // The window's pixels as last drawn (ARGB, output width x height).
  std::vector<std::uint32_t> readPixels(int& width, int& height);
  // Draws the whole picture again and shows it (a full redraw).
  void redrawAll();
  // Number of times the window was drawn.
  long frames() const { return frames_; }
  // Number of times a wait slept and woke up again.
  long wakeUps() const { return wakeUps_; }
  // The window's title as last set.
  std::string title() const;
  const vga::Canvas& canvas() const { return canvas_; }
  SDL_Window* sdlWindow() const { return window_; }
  bool fullscreen() const;

 private:
  WindowPlatform(VgaFont font, const WindowOptions& options);
  bool create(std::string& error);
  void handle(const SDL_Event& e, std::vector<KeyEvent>& out);
  void keyDown(const SDL_KeyboardEvent& key, std::vector<KeyEvent>& out);
  // Brings the picture to the screen and phases of now; shows it when
  // anything changed or `force`.
  void refresh(bool force);
  void layout();
  // Puts the picture and its black borders into the back buffer.
  void draw();
  void placePicture();
  // Copies pixel rows [firstRow, endRow) of the canvas to the texture.
  void upload(int firstRow, int endRow);
  // Direct drawing: the changed rows (or everything) into the window's pixels.
  void attachX11();
  void showRect(const SDL_Rect& r);
  void showWhole();
  void drawDirect(std::optional<std::pair<int, int>> rows, bool everything);
  bool outputSize(int& w, int& h);
  void toggleFullscreen();
  // Puts a notice given since the last call into the title.
  void applyNotice();
  // A hang-up or a request to end (SIGTERM, SIGINT, SIGQUIT, SIGUSR1 ...)
  // ends the game as a closed window does, and then the program by that
  // signal, as in the terminal: a thread hears of it and tells the wait.
  bool watchSignals(std::string& error);
  void stopWatchingSignals();

  std::unique_ptr<VgaFont> font_;
  WindowOptions options_;
  vga::Canvas canvas_;
  Screen screen_{};
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // direct drawing: the window's own pixels
  X11Present x11_;                  // ... or those shared with the X server
  SDL_Surface* drawn_ = nullptr;    // ... whichever is drawn into
  bool direct_ = false;
  int textureScale_ = 0;
  SDL_Rect dst_{0, 0, vga::kWidth, vga::kHeight};
  bool smooth_ = false;  // the picture is filled: scaled smoothly
  Uint32 wakeEvent_ = 0;
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> open_{false};
  bool woken_ = false;
  bool closed_ = false;  // the player closed the window
  std::thread signalWatcher_;
  int stopWatcher_[2] = {-1, -1};  // a pipe: written to end the watcher
  bool videoUp_ = false;
  DayClock clock_;
  Nanos origin_ = 0;
  long frames_ = 0;
  long wakeUps_ = 0;
  std::function<void()> beforeBlock_;
  // A notice waiting to reach the title (set from any thread).
  std::mutex noticeMutex_;
  std::optional<std::string> pendingNotice_;
};

}  // namespace kavrek
