#include "prep/screen_simplify.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "prep/converter_screen.h"

namespace quilmar::prep {
namespace {

std::optional<std::pair<int, int>> pixelOf(const Point2& p) {
  const long long column = pixelColumn(p.x.value);
  const long long row = pixelRow(p.y.value);
  if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return std::nullopt;
  return std::pair{static_cast<int>(column), static_cast<int>(row)};
}

std::size_t indexOf(int x, int y) {
  return static_cast<std::size_t>(y) * kScreenColumns + static_cast<std::size_t>(x);
}

// Pixel marks of one generation at a time, so that a set is emptied without a pass.
class PixelSet {
 public:
  PixelSet() : marks_(kScreenColumns * kScreenRows, 0) {}
  void clear() {
    ++generation_;
    count_ = 0;
  }
  void add(int x, int y) {
    std::uint32_t& mark = marks_[indexOf(x, y)];
    if (mark != generation_) {
      mark = generation_;
      ++count_;
    }
  }
  bool has(int x, int y) const { return marks_[indexOf(x, y)] == generation_; }
  std::size_t size() const { return count_; }

 private:
  std::vector<std::uint32_t> marks_;
  std::uint32_t generation_ = 1;
  std::size_t count_ = 0;
};

std::size_t pixelCount(const PixelLine& line) {
  const int longer = std::max(std::abs(line.x1 - line.x0), std::abs(line.y1 - line.y0));
  return static_cast<std::size_t>(longer) + 1;
}

// Whether the merged line sets exactly the pixels of a and b together.
bool drawsTheSame(const PixelLine& merged, const PixelLine& a, const PixelLine& b, PixelSet& both) {
  both.clear();
  forEachPixel(a, [&](int x, int y) { both.add(x, y); });
  forEachPixel(b, [&](int x, int y) { both.add(x, y); });
  if (pixelCount(merged) != both.size()) return false;
  bool same = true;
  forEachPixel(merged, [&](int x, int y) { same = same && both.has(x, y); });
  return same;
}

struct End {
  Point2 at;
  int x, y;
};

// Two lines that share an end pixel, as one line from the other two ends, when that draws
// exactly their pixels.
std::optional<LineShape> mergedLine(const LineShape& first, const PixelLine& p,
                                    const LineShape& second, const PixelLine& q, PixelSet& both) {
  const End firstEnds[2] = {{first.from, p.x0, p.y0}, {first.to, p.x1, p.y1}};
  const End secondEnds[2] = {{second.from, q.x0, q.y0}, {second.to, q.x1, q.y1}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const End& shared = firstEnds[i];
      if (shared.x != secondEnds[j].x || shared.y != secondEnds[j].y) continue;
      const End& u = firstEnds[1 - i];
      const End& v = secondEnds[1 - j];
      if (drawsTheSame({u.x, u.y, v.x, v.y}, p, q, both)) return LineShape{u.at, v.at};
      if (drawsTheSame({v.x, v.y, u.x, u.y}, p, q, both)) return LineShape{v.at, u.at};
    }
  return std::nullopt;
}

// In place: the statements kept are moved forward over those joined, so no second list is made.
std::size_t mergeJoiningLines(std::vector<Shape>& shapes) {
  PixelSet both;
  std::size_t kept = 0;
  std::size_t merged = 0;
  for (Shape& shape : shapes) {
    const auto* line = std::get_if<LineShape>(&shape);
    auto* last = kept == 0 ? nullptr : std::get_if<LineShape>(&shapes[kept - 1]);
    if (line != nullptr && last != nullptr) {
      const auto p = pixelLineOf(*last);
      const auto q = pixelLineOf(*line);
      if (p && q) {
        if (auto joined = mergedLine(*last, *p, *line, *q, both)) {
          *last = *joined;
          ++merged;
          continue;
        }
      }
    }
    if (&shapes[kept] != &shape) shapes[kept] = std::move(shape);
    ++kept;
  }
  shapes.resize(kept);
  return merged;
}

// The pixels a LINE or POINT statement sets, when they are all on the screen.
template <typename Visit>
bool forEachStatementPixel(const Shape& shape, Visit&& visit) {
  if (const auto* line = std::get_if<LineShape>(&shape)) {
    const auto pixels = pixelLineOf(*line);
    if (!pixels) return false;
    forEachPixel(*pixels, visit);
    return true;
  }
  if (const auto* point = std::get_if<PointShape>(&shape)) {
    const auto pixel = pixelOf(point->at);
    if (!pixel) return false;
    visit(pixel->first, pixel->second);
    return true;
  }
  return false;
}

std::size_t dropHiddenStatements(std::vector<Shape>& shapes) {
  std::vector<std::uint8_t> drawnBefore(kScreenColumns * kScreenRows, 0);  // by earlier runs
  std::vector<std::uint32_t> drawers(kScreenColumns * kScreenRows, 0);     // in this run
  std::vector<bool> hidden(shapes.size(), false);
  std::size_t dropped = 0;
  std::size_t start = 0;
  while (start < shapes.size()) {
    // A run: the statements up to the next fill.
    std::size_t end = start;
    while (end < shapes.size() && !std::holds_alternative<SolidShape>(shapes[end])) ++end;
    std::vector<std::pair<std::size_t, std::size_t>> candidates;  // pixels, index
    for (std::size_t i = start; i < end; ++i) {
      std::size_t pixels = 0;
      if (forEachStatementPixel(shapes[i], [&](int x, int y) {
            ++drawers[indexOf(x, y)];
            ++pixels;
          }))
        candidates.emplace_back(pixels, i);
    }
    // The shortest first: they are the likeliest to lie under others.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [pixels, i] : candidates) {
      bool drawnByOthers = true;
      forEachStatementPixel(shapes[i], [&](int x, int y) {
        const std::size_t at = indexOf(x, y);
        drawnByOthers = drawnByOthers && (drawnBefore[at] != 0 || drawers[at] >= 2);
      });
      if (!drawnByOthers) continue;
      hidden[i] = true;
      ++dropped;
      forEachStatementPixel(shapes[i], [&](int x, int y) { --drawers[indexOf(x, y)]; });
    }
    for (const auto& [pixels, i] : candidates) {
      if (hidden[i]) continue;
      forEachStatementPixel(shapes[i], [&](int x, int y) {
        drawnBefore[indexOf(x, y)] = 1;
        drawers[indexOf(x, y)] = 0;
      });
    }
    start = end + 1;  // past the fill
  }
  leaveOutMarked(shapes, hidden);
  return dropped;
}

}  // namespace

std::optional<PixelLine> pixelLineOf(const LineShape& line) {
  const auto from = pixelOf(line.from);
  const auto to = pixelOf(line.to);
  if (!from || !to) return std::nullopt;
  return PixelLine{from->first, from->second, to->first, to->second};
}

void simplifyOnScreen(std::vector<Shape>& shapes, Report& report) {
  report.screen.merged += mergeJoiningLines(shapes);
  report.screen.hidden += dropHiddenStatements(shapes);
}

}  // namespace quilmar::prep
