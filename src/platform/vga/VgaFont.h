// SPDX-License-Identifier: GPL-2.0-or-later
// The character generator of the window: 256 glyphs of 8 x 16 pixels in code
// page 437 order, from a console font (PSF version 1 or 2, plain or
// gzip-compressed) of the kind Debian ships in /usr/share/consolefonts. The
// program carries one such font, console-data's VGA font, built in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrek {

struct VgaFont {
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 16;
  // glyphs[ch][row]: bit 7 is the leftmost pixel.
  std::array<std::array<std::uint8_t, kHeight>, 256> glyphs{};

  bool pixel(std::uint8_t ch, int row, int col) const {
    return ((glyphs[ch][static_cast<std::size_t>(row)] >> (7 - col)) & 1) != 0;
  }
};

// Parses a font file's (uncompressed) bytes. A font with a Unicode table is
// mapped through it, so that each code page 437 byte gets the glyph for its
// character; a 256-glyph font without one is taken as being in code page 437
// order already. Fails (with a reason) unless the glyphs are 8 x 16 and every
// byte 1-255 finds a glyph.
std::optional<VgaFont> parsePsfFont(std::string_view bytes, std::string& error);

// Reads a font file, gunzipping it if needed.
std::optional<VgaFont> readFontFile(const std::string& path, std::string& error);

// Where the window looks for its font: $KAVREK_FONT if set, then the usual
// places of the console-data package's 8 x 16 VGA font.
std::vector<std::string> fontSearchPaths();

// The first of `paths` that holds a usable font. On failure `error` says what
// was tried and which package provides the font.
std::optional<VgaFont> loadVgaFont(const std::vector<std::string>& paths, std::string& error);

// The font built into the program: console-data's 8 x 16 VGA font as it was
// when the program was built. Fails only if the build was given an unusable
// font.
std::optional<VgaFont> builtinVgaFont(std::string& error);

// The window's font: the built-in one, or the font $KAVREK_FONT names. One
// that cannot be used is passed over for the built-in one, and `refused`
// (if given) is set to why (the file's name and what is wrong with it).
std::optional<VgaFont> windowFont(std::string& error, std::string* refused = nullptr);

}  // namespace kavrek
