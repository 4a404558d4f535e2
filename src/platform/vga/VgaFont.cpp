// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga/VgaFont.h"

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/Cp437.h"

namespace kavrek {

namespace builtin_font {
// Generated when the program is built (cmake/BuiltinFont.cmake).
extern const unsigned char kPsf[];
// Turns a console font into the 256 glyphs the window draws with. Bytes come from the built-in
// array or from a file that readFontFile() unpacks; parseRaw() finds the glyphs and their Unicode
// table, and parsePsfFont() picks a glyph for each code page 437 byte. Failures travel as an empty
// optional with a reason in `error`, to which the callers add the path or the source. windowFont()
// tries $KAVREK_FONT and falls back on the built-in font, while loadVgaFont() walks a list of
// paths.
extern const std::size_t kPsfSize;
}  // namespace builtin_font

namespace {

// Little-endian: the bytes 72 B5 4A 86 give 0x864AB572. The caller makes sure that four bytes are
// there from `at` on.
std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// One character of a PSF2 table entry (UTF-8); advances `at`.
char32_t nextUtf8(std::string_view b, std::size_t& at) {
  // `at` must be inside `b` here. The lead byte tells how many bytes follow: C3 A9 gives 3, then
  // (3 << 6) | 0x29 = 0xE9. An entry cut off by the end of the data yields what was gathered so
  // far.
  const auto lead = static_cast<std::uint8_t>(b[at++]);
  int more = 0;
  char32_t cp = lead;
  if (lead >= 0xF0) {
    more = 3;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    more = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    more = 1;
    cp = lead & 0x1F;
  }
  for (; more > 0 && at < b.size(); --more) cp = (cp << 6) | (static_cast<std::uint8_t>(b[at++]) & 0x3F);
  return cp;
}

// `glyphData` is a view into the bytes given to parseRaw(), so those must outlive this. `unicode`
// stays empty for a font without a table.
struct RawFont {
  std::size_t count = 0;
  std::size_t height = 0;
  std::size_t width = 0;
  std::size_t rowBytes = 1;
  std::string_view glyphData;
  // For each glyph, the single characters its table entry names.
  std::vector<std::vector<char32_t>> unicode;
  bool hasTable = false;
};

// Recognises version 1 by its two leading bytes and version 2 by its four, and fills `f` from
// either. On failure `f` may be partly filled and is not to be used.
bool parseRaw(std::string_view b, RawFont& f, std::string& error) {
  if (b.size() >= 4 && static_cast<std::uint8_t>(b[0]) == 0x36 && static_cast<std::uint8_t>(b[1]) == 0x04) {
    const auto mode = static_cast<std::uint8_t>(b[2]);
    f.count = (mode & 0x01) ? 512 : 256;
    f.height = static_cast<std::uint8_t>(b[3]);
    f.width = 8;
    f.hasTable = (mode & 0x06) != 0;
    // Four header bytes, then one byte per glyph row: 256 glyphs of height 16 end at 4 + 4096 =
    // 4100, where the table starts.
    const std::size_t end = 4 + f.count * f.height;
    if (b.size() < end) {
      error = "the font file is cut short";
      return false;
    }
    f.glyphData = b.substr(4, f.count * f.height);
    if (f.hasTable) {
      f.unicode.resize(f.count);
      std::size_t at = end;
      bool inSequence = false;
      // Entries are 16-bit units, 0xFFFF closing each glyph's. A table that ends early leaves the
      // remaining glyphs without characters, which is no error here.
      for (std::size_t g = 0; g < f.count && at + 1 < b.size(); at += 2) {
        const auto u = static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                                  static_cast<std::uint8_t>(b[at + 1]) << 8);
        if (u == 0xFFFF) {
          ++g;
          inSequence = false;
        } else if (u == 0xFFFE) {
          // What follows, up to the glyph's end, spells combined characters, not single ones, so
          // it is skipped.
          inSequence = true;
        } else if (!inSequence) {
          f.unicode[g].push_back(u);
        }
      }
    }
    return true;
  }
  if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
    const std::uint32_t headerSize = le32(b, 8);
    const std::uint32_t flags = le32(b, 12);
    f.count = le32(b, 16);
    const std::uint32_t charSize = le32(b, 20);
    f.height = le32(b, 24);
    f.width = le32(b, 28);
    // Rows are padded to whole bytes: width 8 takes 1 byte, width 9 takes 2.
    f.rowBytes = (f.width + 7) / 8;
    f.hasTable = (flags & 1) != 0;
    // The glyphs are later indexed by these numbers without another check, so the sizes have to
    // agree with each other and with the file's length.
    if (f.count > 65536 || charSize != f.rowBytes * f.height ||
        b.size() < headerSize + static_cast<std::size_t>(f.count) * charSize) {
      error = "the font file's header does not fit its size";
      return false;
    }
    f.glyphData = b.substr(headerSize, f.count * charSize);
    if (f.hasTable) {
      f.unicode.resize(f.count);
      std::size_t at = headerSize + f.count * charSize;
      bool inSequence = false;
      // Entries vary in length, so the body moves `at` itself. 0xFF and 0xFE do not occur in UTF-8
      // and can serve as marks.
      for (std::size_t g = 0; g < f.count && at < b.size();) {
        const auto c = static_cast<std::uint8_t>(b[at]);
        if (c == 0xFF) {
          ++g;
          ++at;
          inSequence = false;
        } else if (c == 0xFE) {
          inSequence = true;
          ++at;
        } else {
          // Decoded even inside a sequence, since `at` has to get past the character.
          const char32_t cp = nextUtf8(b, at);
          if (!inSequence) f.unicode[g].push_back(cp);
        }
      }
    }
    return true;
  }
  error = "not a console font (PSF) file";
  return false;
}

#ifndef __EMSCRIPTEN__
// Lets the unique_ptr in readFontFile() close the file on every way out.
struct GzCloser {
  void operator()(gzFile_s* f) const { gzclose(f); }
};
#endif

}  // namespace

std::optional<VgaFont> parsePsfFont(std::string_view bytes, std::string& error) {
  RawFont raw;
  if (!parseRaw(bytes, raw, error)) return std::nullopt;
  // From here on a glyph is 16 bytes, one per row, which the copying below counts on.
  if (raw.width != 8 || raw.height != 16) {
    error = "the font's glyphs are " + std::to_string(raw.width) + " x " + std::to_string(raw.height) +
            " pixels, not 8 x 16";
    return std::nullopt;
  }
  // Without a table the byte itself is the glyph's index, so the count must match exactly.
  if (!raw.hasTable && raw.count != 256) {
    error = "the font has no Unicode table and is not a 256-glyph font";
    return std::nullopt;
  }

  // Which glyph each character is drawn with. A glyph at its own code page
  // 437 position wins over other glyphs for the same character.
  std::map<char32_t, std::size_t> firstGlyph;
  for (std::size_t g = 0; g < raw.unicode.size(); ++g) {
    // emplace() keeps an existing entry, so the lowest-numbered glyph wins among those naming the
    // same character.
    for (char32_t cp : raw.unicode[g]) firstGlyph.emplace(cp, g);
  }
  auto glyphFor = [&](int byte) -> std::optional<std::size_t> {
    if (!raw.hasTable) return static_cast<std::size_t>(byte);
    const char32_t cp = cp437::toUnicode(static_cast<std::uint8_t>(byte));
    const auto b = static_cast<std::size_t>(byte);
    // A font may have fewer glyphs than 256 if its table still covers the characters.
    if (b < raw.unicode.size()) {
      for (char32_t own : raw.unicode[b]) {
        if (own == cp) return b;
      }
    }
    auto it = firstGlyph.find(cp);
    if (it != firstGlyph.end()) return it->second;
    // The two blanks of the set (0 and 255) may be drawn as a space.
    if (byte == 0 || byte == 255) {
      it = firstGlyph.find(U' ');
      if (it != firstGlyph.end()) return it->second;
    }
    return std::nullopt;
  };

  VgaFont font;
  int missing = 0;
  int firstMissing = -1;
  // Goes on after a missing character so that the message can give the full count; the incomplete
  // font is then dropped.
  for (int byte = 0; byte < 256; ++byte) {
    const auto g = glyphFor(byte);
    if (!g) {
      if (firstMissing < 0) firstMissing = byte;
      ++missing;
      continue;
    }
    for (std::size_t row = 0; row < 16; ++row) {
      font.glyphs[static_cast<std::size_t>(byte)][row] =
          static_cast<std::uint8_t>(raw.glyphData[*g * 16 + row]);
    }
  }
  if (missing > 0) {
    error = "the font lacks " + std::to_string(missing) +
            " of the 256 code page 437 characters (first: " + std::to_string(firstMissing) + ")";
    return std::nullopt;
  }
  return font;
}

std::optional<VgaFont> readFontFile(const std::string& path, std::string& error) {
#ifdef __EMSCRIPTEN__
  // In the browser the font is built in; there are no font files.
  error = path + ": cannot be opened";
  return std::nullopt;
#else
  // gzread passes an uncompressed file through unchanged.
  std::unique_ptr<gzFile_s, GzCloser> file(gzopen(path.c_str(), "rb"));
  if (!file) {
    error = path + ": cannot be opened";
    return std::nullopt;
  }
  std::string bytes;
  char buf[16384];
  for (;;) {
    // Gives unpacked bytes: negative on an error, 0 at the end.
    const int n = gzread(file.get(), buf, sizeof buf);
    if (n < 0) {
      error = path + ": cannot be read";
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    // Counts unpacked bytes as they arrive, so a small compressed file that swells past 4 MiB is
    // given up early.
    if (bytes.size() > (4u << 20)) {
      error = path + ": too large for a console font";
      return std::nullopt;
    }
  }
  std::string why;
  auto font = parsePsfFont(bytes, why);
  if (!font) error = path + ": " + why;
  return font;
#endif
}

std::vector<std::string> fontSearchPaths() {
  std::vector<std::string> paths;
  // An empty variable counts as unset. Being first, this path is tried before the system's.
  if (const char* own = std::getenv("KAVREK_FONT"); own && *own) paths.emplace_back(own);
  for (const char* dir :
       {"/usr/share/consolefonts/", "/usr/share/kbd/consolefonts/", "/usr/lib/kbd/consolefonts/"}) {
    for (const char* name :
         {"default8x16.psf.gz", "default8x16.psfu.gz", "default8x16.psf", "default8x16.psfu"}) {
      paths.push_back(std::string(dir) + name);
    }
  }
  return paths;
}

std::optional<VgaFont> loadVgaFont(const std::vector<std::string>& paths, std::string& error) {
  std::string unusable;
  for (const auto& path : paths) {
    std::string why;
    auto font = readFontFile(path, why);
    if (font) return font;
    // A file that is there but unusable is worth naming; absent ones are not.
    if (why.find("cannot be opened") == std::string::npos) unusable += "; " + why;
  }
  error =
      "no usable 8x16 console font found (install the Debian package console-data, which provides "
      "/usr/share/consolefonts/default8x16.psf.gz, or set KAVREK_FONT to a PSF font file)" +
      unusable;
  return std::nullopt;
}

std::optional<VgaFont> builtinVgaFont(std::string& error) {
  // Goes straight to the parser with no unpacking, so the array has to hold a plain PSF font.
  const std::string_view bytes(reinterpret_cast<const char*>(builtin_font::kPsf), builtin_font::kPsfSize);
  std::string why;
  auto font = parsePsfFont(bytes, why);
  if (!font) error = "the font built into the program is unusable: " + why;
  return font;
}

std::optional<VgaFont> windowFont(std::string& error, std::string* refused) {
  if (const char* own = std::getenv("KAVREK_FONT"); own && *own) {
    std::string why;
    if (auto font = readFontFile(own, why)) return font;
    // `error` stays untouched here: a refused font is no failure as long as the built-in one
    // loads.
    if (refused != nullptr) *refused = why;
  }
  return builtinVgaFont(error);
}

}  // namespace kavrek
