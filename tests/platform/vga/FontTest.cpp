// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the console font: the installed VGA font, fonts in another glyph
// order mapped through their Unicode table, compressed files, and clear
// failures for files that are missing or unusable.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/Cp437.h"
#include "platform/vga/VgaFont.h"
#include "platform/vga/VgaTestSupport.h"

namespace kavrek {
namespace {

// A PSF2 font of `count` 8x16 glyphs; glyph g is filled with the byte
// `fill(g)` and its table entry names `table[g]` (UTF-8, may be empty).
std::string psf2(std::size_t count, const std::function<std::uint8_t(std::size_t)>& fill,
                 const std::vector<std::string>& table) {
  std::string b;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(0x864AB572u);
  put32(0);
  put32(32);
  put32(table.empty() ? 0 : 1);
  put32(static_cast<std::uint32_t>(count));
  put32(16);
  put32(16);
  put32(8);
  for (std::size_t g = 0; g < count; ++g) b += std::string(16, static_cast<char>(fill(g)));
  if (!table.empty()) {
    for (std::size_t g = 0; g < count; ++g) {
      b += table[g];
      b += '\xff';
    }
  }
  return b;
}

class TempFile {
 public:
  explicit TempFile(const std::string& name)
      : path_(::testing::TempDir() + name + "." + std::to_string(::getpid())) {}
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(FontTest, InstalledFontHasTheVgaShapes) {
  const VgaFont& f = vgatest::font();
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(f.glyphs[219][static_cast<std::size_t>(y)], 0xFF) << "full block row " << y;
    EXPECT_EQ(f.glyphs[' '][static_cast<std::size_t>(y)], 0x00) << "blank row " << y;
    EXPECT_EQ(f.glyphs[0][static_cast<std::size_t>(y)], 0x00) << "character 0 row " << y;
  }
  // The horizontal line (196) is one full row, the lower half block (220)
  // fills the bottom rows.
  int lineRows = 0;
  for (int y = 0; y < 16; ++y) lineRows += f.glyphs[196][static_cast<std::size_t>(y)] == 0xFF ? 1 : 0;
  EXPECT_GE(lineRows, 1);
  EXPECT_EQ(f.glyphs[220][15], 0xFF);
  EXPECT_EQ(f.glyphs[220][0], 0x00);
}

TEST(FontTest, GlyphsInAnotherOrderAreFoundThroughTheUnicodeTable) {
  // Glyph g stands for code page 437 byte 255 - g and is filled with that
  // byte's value, so each byte must end up with a glyph full of itself.
  std::vector<std::string> table(256);
  for (std::size_t g = 0; g < 256; ++g) {
    table[g] = cp437::utf8(cp437::toUnicode(static_cast<std::uint8_t>(255 - g)));
  }
  table[255] = "";  // byte 0 has no character of its own: drawn as the blank
  std::string error;
  auto font = parsePsfFont(psf2(
                               256, [](std::size_t g) { return static_cast<std::uint8_t>(255 - g); }, table),
                           error);
  ASSERT_TRUE(font) << error;
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(font->glyphs[static_cast<std::size_t>(byte)][0], byte) << byte;
  }
  EXPECT_EQ(font->glyphs[0][0], 32);
}

TEST(FontTest, A256GlyphFontWithoutTableIsTakenInOrder) {
  std::string error;
  auto font = parsePsfFont(psf2(256, [](std::size_t g) { return static_cast<std::uint8_t>(g); }, {}), error);
  ASSERT_TRUE(font) << error;
  for (std::size_t byte = 0; byte < 256; ++byte) EXPECT_EQ(font->glyphs[byte][7], byte);
}

TEST(FontTest, CompressedAndPlainFilesReadAlike) {
  const std::string bytes = psf2(256, [](std::size_t g) { return static_cast<std::uint8_t>(g ^ 0x5A); }, {});
  TempFile plain("font.psf");
  TempFile packed("font.psf.gz");
  std::ofstream(plain.path(), std::ios::binary) << bytes;
  gzFile gz = gzopen(packed.path().c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
  gzclose(gz);
  std::string error;
  auto a = readFontFile(plain.path(), error);
  ASSERT_TRUE(a) << error;
  auto b = readFontFile(packed.path(), error);
  ASSERT_TRUE(b) << error;
  EXPECT_EQ(a->glyphs, b->glyphs);
  EXPECT_EQ(b->glyphs[0x41][3], 0x41 ^ 0x5A);
}

TEST(FontTest, UnusableFontsAreRefusedWithAReason) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  std::vector<std::string> latinOnly(256);
  for (std::size_t g = 0; g < 128; ++g) latinOnly[g] = std::string(1, static_cast<char>(g == 0 ? ' ' : g));
  std::string shortGlyphs = psf2(256, [](std::size_t) { return std::uint8_t{0}; }, {});
  shortGlyphs[20] = 14;  // 8 x 14 glyphs, as for the EGA's 350-line mode
  shortGlyphs[24] = 14;
  const std::vector<Case> cases = {
      {"not a font", "hello, world", "not a console font"},
      {"cut short", psf2(256, [](std::size_t) { return std::uint8_t{0}; }, {}).substr(0, 1000), "size"},
      {"wrong size", shortGlyphs, "not 8 x 16"},
      {"lacks the upper half",
       psf2(
           256, [](std::size_t) { return std::uint8_t{0}; }, latinOnly),
       "lacks"},
      {"no table, 512 glyphs", psf2(512, [](std::size_t) { return std::uint8_t{0}; }, {}),
       "no Unicode table"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parsePsfFont(c.bytes, error).has_value()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(FontTest, NoFontAnywhereSaysWhichPackageToInstall) {
  TempFile junk("junk.psf");
  std::ofstream(junk.path(), std::ios::binary) << "not a font";
  std::string error;
  EXPECT_FALSE(loadVgaFont({"/nonexistent/default8x16.psf.gz", junk.path()}, error));
  EXPECT_NE(error.find("console-data"), std::string::npos) << error;
  EXPECT_NE(error.find(junk.path()), std::string::npos)
      << error;  // a file that is there but unusable is named
  EXPECT_EQ(error.find("/nonexistent/"), std::string::npos) << error;
}

TEST(FontTest, OwnFontPathComesFirst) {
  ::setenv("KAVREK_FONT", "/my/font.psf", 1);
  const auto paths = fontSearchPaths();
  ::unsetenv("KAVREK_FONT");
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), "/my/font.psf");
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/usr/share/consolefonts/default8x16.psf.gz"), paths.end());
}

TEST(FontTest, BuiltInFontIsTheConsoleFontTheProgramWasBuiltFrom) {
  std::string error;
  const auto builtin = builtinVgaFont(error);
  ASSERT_TRUE(builtin) << error;
  const auto file = readFontFile(KAVREK_BUILTIN_FONT_FILE, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(builtin->glyphs, file->glyphs);
  EXPECT_EQ(builtin->glyphs, vgatest::font().glyphs);
}

TEST(FontTest, WindowTakesTheBuiltInFontUnlessKavrekFontNamesAnother) {
  TempFile own("own.psf");
  std::ofstream(own.path(), std::ios::binary)
      << psf2(256, [](std::size_t g) { return static_cast<std::uint8_t>(~g); }, {});
  TempFile junk("junk.psf");
  std::ofstream(junk.path(), std::ios::binary) << "not a font";
  std::string error;
  const auto builtin = builtinVgaFont(error);
  ASSERT_TRUE(builtin) << error;
  const auto ownFont = readFontFile(own.path(), error);
  ASSERT_TRUE(ownFont) << error;

  struct Case {
    const char* name;
    const char* kavrekFont;  // nullptr: not set
    const VgaFont& expected;
    const char* said;  // in what the player is told; nullptr: nothing is said
  };
  const Case cases[] = {
      {"not set", nullptr, *builtin, nullptr},
      {"set but empty", "", *builtin, nullptr},
      {"a usable font", own.path().c_str(), *ownFont, nullptr},
      // An unusable font is passed over for the built-in one, and the player is told why.
      {"not a font", junk.path().c_str(), *builtin, junk.path().c_str()},
      {"no such file", "/nonexistent/font.psf", *builtin, "/nonexistent/font.psf: cannot be opened"},
  };
  for (const Case& c : cases) {
    if (c.kavrekFont) {
      ::setenv("KAVREK_FONT", c.kavrekFont, 1);
    } else {
      ::unsetenv("KAVREK_FONT");
    }
    std::string refused;
    const auto font = windowFont(error, &refused);
    ::unsetenv("KAVREK_FONT");
    ASSERT_TRUE(font) << c.name << ": " << error;
    EXPECT_EQ(font->glyphs, c.expected.glyphs) << c.name;
    if (c.said == nullptr) {
      EXPECT_EQ(refused, "") << c.name;
    } else {
      EXPECT_NE(refused.find(c.said), std::string::npos) << c.name << ": " << refused;
    }
  }
}

}  // namespace
}  // namespace kavrek
