// SPDX-License-Identifier: GPL-2.0-or-later
// The real window on SDL's offscreen video driver: what it shows, how it
// scales, and the game's keys, pauses and ending driven by injected SDL
// events.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimPlatform.h"
#include "platform/vga/VgaTestSupport.h"
#include "platform/window/WindowPlatform.h"
#include "top/RunGame.h"

namespace kavrek {
namespace {

SDL_Event keyDown(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event textInput(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

class WindowTest : public ::testing::TestWithParam<WindowOptions::Drawing> {
 protected:
  void SetUp() override { open(WindowOptions{}); }

  void open(WindowOptions options) {
    window.reset();
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    options.scale = 1;
    options.drawing = GetParam();
    options.allowInvisible = true;
    std::string error;
    window = WindowPlatform::open(vgatest::font(), options, error);
    ASSERT_TRUE(window) << error;
  }

  // The events arrive once the window is about to block in a wait, as if
  // typed while the game waits.
  void atFirstBlock(std::vector<SDL_Event> events) {
    window->setBeforeBlock([this, events, done = false]() mutable {
      if (done) return;
      done = true;
      for (SDL_Event e : events) {
        if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(window->sdlWindow());
        SDL_PushEvent(&e);
      }
    });
  }

  // Every event that arrives within one wait.
  std::vector<KeyEvent> waitOnce(Nanos deadline = kForever) {
    std::vector<KeyEvent> out;
    window->wait(deadline, out);
    return out;
  }

  // The picture as the window shows it, taken from its pixels, one window
  // pixel per picture pixel (`scale` window pixels per picture pixel).
  void expectShows(const std::vector<std::uint32_t>& picture, int scale) {
    int w = 0;
    int h = 0;
    const auto px = window->readPixels(w, h);
    ASSERT_FALSE(px.empty()) << SDL_GetError();
    const SDL_Rect r = window->pictureRect();
    ASSERT_EQ(r.w, vga::kWidth * scale);
    ASSERT_EQ(r.h, vga::kHeight * scale);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t got = px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
        const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        const std::uint32_t want =
            inside ? picture[static_cast<std::size_t>((y - r.y) / scale) * vga::kWidth + (x - r.x) / scale] &
                         0xFFFFFF
                   : 0;
        ASSERT_EQ(got, want) << "window pixel " << x << "," << y;
      }
    }
  }

  std::unique_ptr<WindowPlatform> window;
};

TEST_P(WindowTest, ShowsTheTitleScreenAsTheRendererDrawsIt) {
  const Screen title = vgatest::titleScreen();
  window->present(title);
  expectShows(vga::render(title, vgatest::font(), vga::Phases{}), 1);
}

TEST_P(WindowTest, ScalesByWholeNumbersCentredOnBlack) {
  const Screen title = vgatest::titleScreen();
  window->present(title);
  SDL_SetWindowSize(window->sdlWindow(), 1500, 900);
  waitOnce(0);
  EXPECT_EQ(window->pictureRect().x, 30);
  EXPECT_EQ(window->pictureRect().y, 50);
  expectShows(vga::render(title, vgatest::font(), vga::Phases{}), 2);
  // Just too small for twice the size: back to the plain size, centred.
  SDL_SetWindowSize(window->sdlWindow(), 1439, 900);
  waitOnce(0);
  EXPECT_EQ(window->pictureRect().x, (1439 - 720) / 2);
  expectShows(vga::render(title, vgatest::font(), vga::Phases{}), 1);
}

TEST_P(WindowTest, FourToThreeFillsTheLargest4To3Rectangle) {
  WindowOptions o;
  o.aspect43 = true;
  open(o);
  SDL_SetWindowSize(window->sdlWindow(), 1000, 600);
  waitOnce(0);
  const SDL_Rect r = window->pictureRect();
  EXPECT_EQ(r.h, 600);
  EXPECT_EQ(r.w, 800);
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 0);
  // The stretched title screen: black bars beside it, its banner inside.
  const Screen title = vgatest::titleScreen();
  window->present(title);
  std::size_t litInPicture = 0;
  for (std::uint32_t p : vga::render(title, vgatest::font(), vga::Phases{}))
    litInPicture += (p & 0xFFFFFF) ? 1 : 0;
  int w = 0;
  int h = 0;
  const auto px = window->readPixels(w, h);
  ASSERT_EQ(w, 1000);
  std::size_t lit = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool on = (px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != 0;
      if (x < 100 || x >= 900) {
        ASSERT_FALSE(on) << x << "," << y;
      }
      lit += on ? 1 : 0;
    }
  }
  // Stretched by 800/720 and 600/400: about 1.67 times the lit pixels.
  EXPECT_NEAR(static_cast<double>(lit) / static_cast<double>(litInPicture), 800.0 * 600 / (720.0 * 400), 0.1);
}

// Asked to fill (KAVREK_SCALE=fill), the picture is as large as the window
// allows in its own shape: 1280 x 800, too small for twice the picture,
// gets it from side to side (not 720 pixels, 56 % of the width), centred
// between black bars, with as much of it lit as the picture has, stretched.
TEST_P(WindowTest, FillTakesTheWholeWidthOrHeightInThePicturesShape) {
  WindowOptions o;
  o.scaling = WindowOptions::Scaling::Fill;
  open(o);
  SDL_SetWindowSize(window->sdlWindow(), 1280, 800);
  waitOnce(0);
  const SDL_Rect r = window->pictureRect();
  EXPECT_EQ(r.w, 1280);
  EXPECT_EQ(r.h, 1280 * 400 / 720);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, (800 - r.h) / 2);
  const Screen title = vgatest::titleScreen();
  window->present(title);
  double litInPicture = 0;
  for (std::uint32_t p : vga::render(title, vgatest::font(), vga::Phases{})) {
    litInPicture += static_cast<double>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF));
  }
  int w = 0;
  int h = 0;
  const auto px = window->readPixels(w, h);
  ASSERT_EQ(w, 1280);
  double lit = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y) * w + x];
      if (y < r.y || y >= r.y + r.h) {
        ASSERT_EQ(p & 0xFFFFFF, 0u) << x << "," << y;
      }
      lit += static_cast<double>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF));
    }
  }
  // The light of the picture, spread over (1280 / 720)^2 times the pixels.
  EXPECT_NEAR(lit / litInPicture, 1280.0 * r.h / (720.0 * 400), 0.1);
  // Small windows are filled the same way, never by whole numbers.
  SDL_SetWindowSize(window->sdlWindow(), 1000, 900);
  waitOnce(0);
  EXPECT_EQ(window->pictureRect().w, 1000);
  EXPECT_EQ(window->pictureRect().y, (900 - 1000 * 400 / 720) / 2);
}

// Where the picture goes: by whole numbers in a window; in full screen
// filled in its shape where whole numbers leave it under three quarters of
// that (1280 x 800, 1366 x 768), by whole numbers where they do not
// (1920 x 1080 at twice, 2560 x 1440 at three times); KAVREK_SCALE says
// otherwise where asked.
TEST(PicturePlace, FullScreenFillsWhereWholeNumbersFallShort) {
  using Scaling = WindowOptions::Scaling;
  struct Case {
    int w, h;
    Scaling scaling;
    bool fullscreen, aspect43;
    SDL_Rect want;
    bool smooth;
  };
  const Case cases[] = {
      {1280, 800, Scaling::Automatic, true, false, {0, 44, 1280, 711}, true},
      {1280, 800, Scaling::Automatic, false, false, {280, 200, 720, 400}, false},
      {1366, 768, Scaling::Automatic, true, false, {0, 5, 1366, 758}, true},
      {1920, 1080, Scaling::Automatic, true, false, {240, 140, 1440, 800}, false},
      {2560, 1440, Scaling::Automatic, true, false, {200, 120, 2160, 1200}, false},
      {1280, 800, Scaling::Whole, true, false, {280, 200, 720, 400}, false},
      {1920, 1080, Scaling::Fill, false, false, {0, 7, 1920, 1066}, true},
      {1000, 600, Scaling::Automatic, true, true, {100, 0, 800, 600}, false},
      {500, 300, Scaling::Automatic, false, false, {0, 11, 500, 277}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.fullscreen ? ", full screen" : ", window"));
    WindowOptions o;
    o.scaling = c.scaling;
    o.aspect43 = c.aspect43;
    bool smooth = !c.smooth;
    const SDL_Rect got = picturePlace(c.w, c.h, o, c.fullscreen, smooth);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
    EXPECT_EQ(smooth, c.smooth);
  }
}

TEST_P(WindowTest, PauseEndsOnShiftAloneAndKeepsEarlierKeys) {
  Console con{*window};
  GameClock clock{con};
  // A key typed before the pause began does not end it.
  SDL_Event early[2] = {keyDown(SDLK_x, SDL_SCANCODE_X), textInput("x")};
  for (SDL_Event& e : early) SDL_PushEvent(&e);
  atFirstBlock({keyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)});
  clock.pause(0);
  EXPECT_EQ(con.keyDownCount(), 2u);
  ASSERT_EQ(con.keyBuffer().size(), 1u);
  EXPECT_EQ(con.keyBuffer().front(), "x");
}

TEST_P(WindowTest, TypedUmlautIsOneKeyDownWithByte132) {
  Console con{*window};
  GameClock clock{con};
  atFirstBlock({keyDown(0xE4, SDL_SCANCODE_APOSTROPHE), textInput("\xc3\xa4")});
  clock.pause(0);
  EXPECT_EQ(con.keyDownCount(), 1u);
  EXPECT_EQ(con.pollKey(), "\x84");
  EXPECT_EQ(con.pollKey(), "");
}

TEST_P(WindowTest, KeysReachTheGameWithTheirCodes) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::string> codes;
  };
  const std::vector<Case> cases = {
      {"Esc", {keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {"\x1b"}},
      {"Enter", {keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN)}, {"\r"}},
      {"Up", {keyDown(SDLK_UP, SDL_SCANCODE_UP)}, {keys::kUp}},
      {"Ctrl+C", {keyDown(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)}, {"\x03"}},
      {"Ctrl+Break", {keyDown(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_RCTRL)}, {keys::kCtrlBreak}},
      {"Shift, then A",
       {keyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), keyDown(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT),
        textInput("A")},
       {"", "A"}},
      {"auto-repeat",
       {keyDown(SDLK_b, SDL_SCANCODE_B), textInput("b"), keyDown(SDLK_b, SDL_SCANCODE_B, 0, true),
        textInput("b")},
       {"b", "b"}},
      {"Alt+A types nothing",
       {keyDown(SDLK_a, SDL_SCANCODE_A, KMOD_LALT), textInput("a")},
       {std::string("\0\x1e", 2)}},
      {"text of an input method", {textInput("\xc3\xbc")}, {"\x81"}},
      {"a key SDL cannot name",
       {keyDown(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), textInput("\xc3\xa4")},
       {"\x84"}},
  };
  for (const Case& c : cases) {
    for (SDL_Event e : c.events) SDL_PushEvent(&e);
    std::vector<std::string> got;
    for (const KeyEvent& k : waitOnce(0)) got.push_back(k.code);
    EXPECT_EQ(got, c.codes) << c.name;
  }
}

TEST_P(WindowTest, AWakeUpBetweenAKeyAndItsTextChangesNothing) {
  // The sound thread wakes the game while it plays; its wake-up can land
  // between a key's two events.
  struct Case {
    const char* name;
    SDL_Event key;
    const char* text;
    std::vector<std::string> codes;
  };
  const std::vector<Case> cases = {
      {"b", keyDown(SDLK_b, SDL_SCANCODE_B), "b", {"b"}},
      {"Alt+A", keyDown(SDLK_a, SDL_SCANCODE_A, KMOD_LALT), "a", {std::string("\0\x1e", 2)}},
  };
  for (Case c : cases) {
    SDL_Event text = textInput(c.text);
    SDL_PushEvent(&c.key);
    window->wake();
    window->wake();
    SDL_PushEvent(&text);
    std::vector<std::string> got;
    for (const KeyEvent& k : waitOnce(0)) got.push_back(k.code);
    EXPECT_EQ(got, c.codes) << c.name;
  }
}

// Switched to full screen, the picture is placed for full screen on the
// display's size (filled where whole numbers fall short), and back in the
// window by whole numbers again.
TEST_P(WindowTest, FullScreenPlacesThePictureForTheDisplay) {
  SDL_Event f11 = keyDown(SDLK_F11, SDL_SCANCODE_F11);
  SDL_PushEvent(&f11);
  waitOnce(0);
  ASSERT_TRUE(window->fullscreen());
  waitOnce(0);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window->sdlWindow(), &w, &h);
  bool smooth = false;
  const SDL_Rect want = picturePlace(w, h, WindowOptions{}, true, smooth);
  const SDL_Rect got = window->pictureRect();
  EXPECT_EQ(got.w, want.w) << w << " x " << h;
  EXPECT_EQ(got.h, want.h);
  SDL_PushEvent(&f11);
  waitOnce(0);
  ASSERT_FALSE(window->fullscreen());
  waitOnce(0);
  SDL_GetWindowSize(window->sdlWindow(), &w, &h);
  EXPECT_EQ(window->pictureRect().w % vga::kWidth, 0) << w << " x " << h;
}

TEST_P(WindowTest, FullScreenKeysAreTakenByTheWindow) {
  SDL_Event events[] = {keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
                        keyDown(SDLK_F11, SDL_SCANCODE_F11), keyDown(SDLK_x, SDL_SCANCODE_X), textInput("x")};
  const bool before = window->fullscreen();
  SDL_PushEvent(&events[0]);
  const auto first = waitOnce(0);
  EXPECT_TRUE(first.empty());
  EXPECT_NE(window->fullscreen(), before);
  SDL_PushEvent(&events[1]);
  SDL_PushEvent(&events[2]);
  SDL_PushEvent(&events[3]);
  const auto rest = waitOnce(0);
  EXPECT_EQ(window->fullscreen(), before);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].code, "x");
}

TEST_P(WindowTest, ClosingTheWindowEndsTheGameWithStatus0) {
  for (Uint32 how : {Uint32{SDL_QUIT}, Uint32{SDL_WINDOWEVENT}}) {
    SimPlatform soundSink;
    Console con{*window};
    GameClock clock{con};
    Speaker speaker{con, soundSink};
    Game game{con, clock, speaker};
    SDL_Event e{};
    e.type = how;
    if (how == SDL_WINDOWEVENT) e.window.event = SDL_WINDOWEVENT_CLOSE;
    atFirstBlock({e});
    EXPECT_EQ(runGame(game), 0);
    // It ended in the title menu, which had drawn itself.
    EXPECT_NE(con.screen().rowText(16).find("Beenden"), std::string::npos);
  }
}

TEST_P(WindowTest, WakeFromAnotherThreadEndsAWait) {
  std::thread waker;
  window->setBeforeBlock([&] {
    if (!waker.joinable()) waker = std::thread([this] { window->wake(); });
  });
  const auto got = waitOnce(kForever);
  waker.join();
  EXPECT_TRUE(got.empty());
}

TEST_P(WindowTest, StillScreenIsNotDrawnAgainWhileWaiting) {
  // A screen without blinking text or cursor: waiting redraws nothing.
  const Screen title = vgatest::titleScreen();
  window->present(title);
  waitOnce(0);  // the window's own events of opening (shown, exposed) draw it
  const long frames = window->frames();
  waitOnce(window->now() + 50 * kMillis);
  window->present(title);
  EXPECT_EQ(window->frames(), frames);
  // A change of one cell is drawn once.
  Screen changed = title;
  changed.at(20, 1) = Cell{'!', 0x0F};
  window->present(changed);
  EXPECT_EQ(window->frames(), frames + 1);
}

TEST_P(WindowTest, BlinkingWakesOncePerFrame) {
  // A blinking cursor: the wait wakes when the cursor turns, for nothing else.
  Screen screen = vgatest::titleScreen();
  screen.cursorVisible = true;
  screen.scanFirst = 14;
  screen.scanLast = 15;
  window->present(screen);
  waitOnce(0);
  const long frames = window->frames();
  const long wakeUps = window->wakeUps();
  EXPECT_TRUE(waitOnce(window->now() + 6 * vga::kCursorHalf).empty());
  const long drawn = window->frames() - frames;
  EXPECT_GE(drawn, 2);
  // Each wake-up drew a turn of the cursor, but the one at the deadline.
  EXPECT_LE(window->wakeUps() - wakeUps, drawn + 1);
}

TEST_P(WindowTest, NoticesGoIntoTheTitleFromAnyThread) {
  window->present(vgatest::titleScreen());
  waitOnce(0);
  const auto picture = window->canvas().pixels();
  EXPECT_EQ(window->title(), "Kavrek");
  std::thread other([this] { window->notice("kein Ton: kein Audioger\u00e4t"); });
  other.join();
  waitOnce(0);
  EXPECT_EQ(window->title(), "Kavrek \u2014 kein Ton: kein Audioger\u00e4t");
  // A notice does not end the game's wait.
  window->setBeforeBlock([this, given = false]() mutable {
    if (given) return;
    given = true;
    std::thread([this] { window->notice("zweite"); }).join();
  });
  const Nanos deadline = window->now() + 30 * kMillis;
  EXPECT_TRUE(waitOnce(deadline).empty());
  EXPECT_GE(window->now(), deadline);
  EXPECT_EQ(window->title(), "Kavrek \u2014 zweite");
  window->notice("");
  waitOnce(0);
  EXPECT_EQ(window->title(), "Kavrek");
  // The picture shows nothing of it.
  EXPECT_EQ(window->canvas().pixels(), picture);
}

// Through SDL's (software) renderer, and straight into the window's pixels.
INSTANTIATE_TEST_SUITE_P(Drawing, WindowTest,
                         ::testing::Values(WindowOptions::Drawing::Renderer, WindowOptions::Drawing::Direct),
                         [](const auto& p) {
                           return p.param == WindowOptions::Drawing::Direct ? "Direct" : "Renderer";
                         });

TEST(WindowDrivers, ADriverThatShowsNothingIsRefusedUnlessAllowed) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  for (bool allowed : {false, true}) {
    WindowOptions options;
    options.hidden = true;
    options.scale = 1;
    options.allowInvisible = allowed;
    std::string error;
    auto window = WindowPlatform::open(vgatest::font(), options, error);
    EXPECT_EQ(window != nullptr, allowed) << error;
    if (!allowed) {
      EXPECT_NE(error.find("no display"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace kavrek
