// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the game as the window draws it: runs the real game on the
// simulated platform, typing the given keys once the given texts are shown,
// and saves the screen as a BMP once SHOT_TEXT is shown.
//
// Usage: window_shot [--scale N] OUT.bmp SHOT_TEXT [WHEN_TEXT KEYS]...
//   KEYS: characters as typed, with \r Enter, \e Esc, {Up} {Down} {Left}
//   {Right} {Shift}. Texts are UTF-8; an empty WHEN_TEXT means the next
//   time the game waits, whatever it shows.
// Example (the title screen):  window_shot title.bmp Beenden
// Then: convert title.bmp title.png
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "platform/Cp437.h"
#include "platform/KeyCodes.h"
#include "platform/sim/Script.h"
#include "platform/sim/SimPlatform.h"
#include "platform/vga/VgaRender.h"
#include "support/SimGame.h"
#include "top/RunGame.h"

namespace {

using namespace kavrek;

struct Shot {};

std::vector<std::string> parseKeys(const std::string& s) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      keys.push_back(c == 'r' ? keys::kEnter : c == 'e' ? keys::kEsc : std::string(1, c));
    } else if (s[i] == '{') {
      const auto end = s.find('}', i);
      const std::string name = s.substr(i + 1, end - i - 1);
      i = end;
      if (name == "Up")
        keys.push_back(keys::kUp);
      else if (name == "Down")
        keys.push_back(keys::kDown);
      else if (name == "Left")
        keys.push_back(keys::kLeft);
      else if (name == "Right")
        keys.push_back(keys::kRight);
      else if (name == "Shift")
        keys.push_back(std::string());
      else
        std::fprintf(stderr, "window_shot: unknown key {%s}\n", name.c_str());
    } else {
      // A UTF-8 character as its code page 437 byte.
      std::size_t len = 1;
      const auto lead = static_cast<unsigned char>(s[i]);
      if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      keys.push_back(cp437::fromUtf8(s.substr(i, len)));
      i += len - 1;
    }
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  int a = 1;
  if (argc > 2 && std::string(argv[1]) == "--scale") {
    scale = std::max(1, std::atoi(argv[2]));
    a = 3;
  }
  if (argc - a < 2 || (argc - a) % 2 != 0) {
    std::fprintf(stderr, "usage: window_shot [--scale N] OUT.bmp SHOT_TEXT [WHEN_TEXT KEYS]...\n");
    return 2;
  }
  const std::string out = argv[a];
  const std::string shotText = argv[a + 1];

  std::string error;
  auto font = windowFont(error);
  if (!font) {
    std::fprintf(stderr, "window_shot: %s\n", error.c_str());
    return 1;
  }

  kavrek::test::SimGame g;
  Script script{g.sim};
  for (int i = a + 2; i + 1 < argc; i += 2) {
    // An empty text: at the next wait, whatever is shown.
    if (*argv[i] == '\0') {
      script.then(parseKeys(argv[i + 1]));
    } else {
      script.when(argv[i], parseKeys(argv[i + 1]));
    }
  }
  Screen shown{};
  script.check(shotText, [&](SimPlatform& s) {
    shown = s.shown();
    throw Shot{};
  });
  try {
    runGame(g.game);
    if (g.sim.failure() != SimFailure::kNone) {
      std::fprintf(stderr, "window_shot: %s\n", g.sim.failureReport().c_str());
    } else {
      std::fprintf(stderr, "window_shot: the game ended before \"%s\" was shown\n", shotText.c_str());
    }
    return 1;
  } catch (const Shot&) {
  }

  const auto pixels = vga::render(shown, *font, vga::Phases{});
  const int w = vga::kWidth * scale;
  const int h = vga::kHeight * scale;
  std::vector<std::uint32_t> big(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      big[static_cast<std::size_t>(y) * w + x] =
          pixels[static_cast<std::size_t>(y / scale) * vga::kWidth + x / scale];
    }
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(big.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface || SDL_SaveBMP(surface, out.c_str()) != 0) {
    std::fprintf(stderr, "window_shot: cannot write %s: %s\n", out.c_str(), SDL_GetError());
    return 1;
  }
  SDL_FreeSurface(surface);
  std::printf("%s: %dx%d\n", out.c_str(), w, h);
  return 0;
}
