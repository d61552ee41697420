// --fit's statements made fewer where the converter's screen shows no difference: LINEs that
// follow one another and lie on one line of pixels become one, and LINEs and POINTs whose every
// pixel other statements draw are left out. The screen stays the same pixel for pixel.
#pragma once

#include <optional>
#include <vector>

#include "prep/report.h"
#include "prep/shapes.h"

namespace quilmar::prep {

inline constexpr int kScreenColumns = 640;
inline constexpr int kScreenRows = 200;

// A LINE statement's two pixels, as the converter writes them; in the order drawn.
struct PixelLine {
  int x0, y0, x1, y1;
  bool operator==(const PixelLine&) const = default;
};

// The pixels of a LINE whose two ends are on the screen; nothing for one that leaves it (the
// graphics library clips such a line, and its pixels are not foreseen here).
std::optional<PixelLine> pixelLineOf(const LineShape& line);

// The pixels the graphics library sets for the line, from its first end to its second (the
// midpoint rule, the same as the preview's pictures show, pixel for pixel).
template <typename Visit>
void forEachPixel(const PixelLine& line, Visit&& visit) {
  int x = line.x0, y = line.y0;
  const int dx = line.x1 > x ? line.x1 - x : x - line.x1;
  const int dy = line.y1 > y ? y - line.y1 : line.y1 - y;  // minus the distance
  const int stepX = x < line.x1 ? 1 : -1;
  const int stepY = y < line.y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    visit(x, y);
    if (x == line.x1 && y == line.y1) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

// Both steps over the screen statements (after the --fit move), counted in the report. SOLIDs
// bound the second step: a LINE before a fill is only left out for other statements drawn before
// that fill, so every fill meets the same outline.
void simplifyOnScreen(std::vector<Shape>& shapes, Report& report);

}  // namespace quilmar::prep
