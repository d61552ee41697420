/*
 * Clips a line or ray to a box by narrowing one range of its parameter, first by x and then by y.
 */
#include "prep/infinite_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilmar::prep {

std::optional<Segment2> pieceInView(Vec2 base, Vec2 direction, bool forwardOnly, const ViewBox& view) {
  if (!(std::isfinite(direction.x) && std::isfinite(direction.y)) ||
      (direction.x == 0 && direction.y == 0))
    return std::nullopt;
  double first = forwardOnly ? 0 : -std::numeric_limits<double>::infinity();
  double last = std::numeric_limits<double>::infinity();
  // The stretch of the line between each pair of sides, narrowed axis by axis.
  const auto within = [&](double from, double along, double low, double high) {
    // A line parallel to these sides never crosses them: it lies between them throughout or not at
    // all, and dividing would fail.
    if (along == 0) return from >= low && from <= high;
    double a = (low - from) / along, b = (high - from) / along;
    if (a > b) std::swap(a, b);
    first = std::max(first, a);
    last = std::min(last, b);
    return first <= last;
  };
  if (!within(base.x, direction.x, view.minX, view.maxX) ||
      !within(base.y, direction.y, view.minY, view.maxY))
    return std::nullopt;
  // From (0, 5) along (2, 0) in a box from 0 to 10 both ways, t runs from 0 to 5, ending at (10,
  // 5).
  return Segment2{base + first * direction, base + last * direction};
}

}  // namespace quilmar::prep
