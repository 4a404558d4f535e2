// SPDX-License-Identifier: GPL-2.0-or-later
//
// The program's icon: the filling station of the refuelling game as the game
// draws it (pump, hose, the yellow car and the ground line), cropped to what
// shows, in the VGA's colours, centred on a black square with rounded
// corners. Written as SVG to standard output, one rectangle per stretch of
// cells of one colour; or, with --pixels SIZE, drawn as SIZE x SIZE pixels
// into a C++ source file, which the window's build takes as its icon.
//
// Usage: station_icon > io.github.kavrek.kavrek.svg   (see data/icons/update.sh)
//        station_icon --pixels 64 WindowIcon.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "console/Console.h"
#include "platform/sim/SimPlatform.h"
#include "platform/vga/VgaRender.h"
#include "refuel/StationPicture.h"

namespace {

using namespace kavrek;

constexpr int kBlock = 219;
constexpr int kBackground = 0;

struct Rect {
  int row, col, rows, cols;
};

}  // namespace

// The square, with its rounded corners, drawn as size x size pixels: each
// pixel the mean of 4 x 4 samples, in 0xAARRGGBB (transparent outside the
// corners).
std::vector<std::uint32_t> rasterise(const std::map<int, std::vector<Rect>>& byColour, int left, int top,
                                     int side, int x0, int y0, int size) {
  const double radius = side / 8.0;
  auto colourAtPoint = [&](double x, double y) -> int {
    // Outside a rounded corner: nothing.
    const double cx = std::clamp(x, radius, side - radius);
    const double cy = std::clamp(y, radius, side - radius);
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) return -1;
    for (const auto& [colour, rects] : byColour) {
      for (const Rect& r : rects) {
        const double rx = x0 + (r.col - left) * vga::kCellWidth;
        const double ry = y0 + (r.row - top) * vga::kCellHeight;
        if (x >= rx && x < rx + r.cols * vga::kCellWidth && y >= ry && y < ry + r.rows * vga::kCellHeight)
          return colour;
      }
    }
    return kBackground;
  };
  constexpr int kSamples = 4;
  std::vector<std::uint32_t> pixels;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      unsigned sum[3] = {0, 0, 0};
      unsigned covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) * side / size;
          const double y = (py + (sy + 0.5) / kSamples) * side / size;
          const int colour = colourAtPoint(x, y);
          if (colour < 0) continue;
          const std::uint32_t rgb = vga::kPalette[static_cast<std::size_t>(colour)];
          sum[0] += (rgb >> 16) & 0xff;
          sum[1] += (rgb >> 8) & 0xff;
          sum[2] += rgb & 0xff;
          ++covered;
        }
      }
      std::uint32_t argb = 0;
      if (covered > 0) {
        const unsigned alpha = covered * 255 / (kSamples * kSamples);
        argb = alpha << 24 | (sum[0] / covered) << 16 | (sum[1] / covered) << 8 | sum[2] / covered;
      }
      pixels.push_back(argb);
    }
  }
  return pixels;
}

int main(int argc, char** argv) {
  int pixelSize = 0;
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--pixels") pixelSize = std::atoi(argv[2]);
  if (argc != 1 && (pixelSize < 16 || pixelSize > 512)) {
    std::fprintf(stderr, "usage: station_icon [--pixels SIZE [FILE]]   (SIZE from 16 to 512)\n");
    return 2;
  }
  if (argc == 4 && !std::freopen(argv[3], "w", stdout)) {
    std::perror(argv[3]);
    return 1;
  }
  SimPlatform sim;
  Console con{sim};
  con.setColours(7, kBackground);
  con.clearScreen();
  drawStation(con);
  const Screen& screen = con.screen();

  // Each cell's colour as seen: a block shows its foreground, a blank the
  // background. The picture is made of blocks; anything else would need the
  // font and is refused.
  auto colourAt = [&](int row, int col) -> int {
    const Cell& c = screen.at(row, col);
    if (c.ch == kBlock) return c.fg();
    if (c.ch == ' ') return c.bg();
    std::fprintf(stderr, "station_icon: character %d at %d,%d is neither a block nor a blank\n", c.ch, row,
                 col);
    std::exit(1);
  };

  // The picture's columns (the ground line runs on to the screen's left
  // edge), and every row where something shows in them.
  int left = Screen::kCols + 1, right = 0;
  for (const StationCell& cell : stationCells()) {
    if (cell.colour == kBackground) continue;
    left = std::min(left, cell.column);
    right = std::max(right, cell.column);
  }
  int top = Screen::kRows + 1, bottom = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = left; col <= right; ++col) {
      if (colourAt(row, col) == kBackground) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (bottom == 0) {
    std::fprintf(stderr, "station_icon: the station drew nothing\n");
    return 1;
  }

  // Runs of one colour along each row, then runs of the same columns on
  // consecutive rows joined into one rectangle.
  std::map<int, std::vector<Rect>> byColour;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right;) {
      const int colour = colourAt(row, col);
      int end = col;
      while (end + 1 <= right && colourAt(row, end + 1) == colour) ++end;
      if (colour != kBackground) {
        auto& rects = byColour[colour];
        bool joined = false;
        for (Rect& r : rects) {
          if (r.col == col && r.cols == end - col + 1 && r.row + r.rows == row) {
            ++r.rows;
            joined = true;
            break;
          }
        }
        if (!joined) rects.push_back({row, col, 1, end - col + 1});
      }
      col = end + 1;
    }
  }

  const int w = (right - left + 1) * vga::kCellWidth;
  const int h = (bottom - top + 1) * vga::kCellHeight;
  const int margin = vga::kCellWidth * 2;
  const int side = std::max(w, h) + 2 * margin;
  const int x0 = (side - w) / 2;
  const int y0 = (side - h) / 2;
  auto hex = [](int colour) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x",
                  static_cast<unsigned>(vga::kPalette[static_cast<std::size_t>(colour)]));
    return std::string(buf);
  };

  if (pixelSize > 0) {
    const auto pixels = rasterise(byColour, left, top, side, x0, y0, pixelSize);
    std::printf(
        "// The window's icon, %d x %d pixels in 0xAARRGGBB, drawn from the filling station\n"
        "// by data/icons/StationIcon.cpp when the program was built. Do not edit.\n"
        "#include <cstdint>\n\nnamespace kavrek::window_icon {\n\n"
        "extern const int kSize;\nextern const std::uint32_t kPixels[];\n\n"
        "const int kSize = %d;\nconst std::uint32_t kPixels[] = {",
        pixelSize, pixelSize, pixelSize);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      std::printf("%s0x%08x,", i % 8 == 0 ? "\n    " : " ", static_cast<unsigned>(pixels[i]));
    }
    std::printf("\n};\n\n}  // namespace kavrek::window_icon\n");
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }

  std::printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  std::printf(
      "<!-- Kavrek: the filling station, drawn from the game's own picture by data/icons/StationIcon.cpp "
      "-->\n");
  std::printf(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
      "shape-rendering=\"crispEdges\">\n",
      side, side, side, side);
  std::printf("  <rect width=\"%d\" height=\"%d\" rx=\"%d\" fill=\"%s\"/>\n", side, side, side / 8,
              hex(kBackground).c_str());
  for (const auto& [colour, rects] : byColour) {
    std::printf("  <g fill=\"%s\">\n", hex(colour).c_str());
    for (const Rect& r : rects) {
      std::printf("    <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n",
                  x0 + (r.col - left) * vga::kCellWidth, y0 + (r.row - top) * vga::kCellHeight,
                  r.cols * vga::kCellWidth, r.rows * vga::kCellHeight);
    }
    std::printf("  </g>\n");
  }
  std::printf("</svg>\n");
  return 0;
}
