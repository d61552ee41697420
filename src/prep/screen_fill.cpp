#include "prep/screen_fill.h"

#include <cmath>

#include "prep/geometry.h"

namespace quilmar::prep {
namespace {

// The converter's pixel of a drawing point: x floored, y scaled by its single-precision 0.843,
// floored and turned over against row 199.
constexpr double kVerticalScale = 0.842999994754791259765625;
constexpr double kScreenBottom = 199;
// The seed must keep this far from every edge, so that the drawn outline cannot cover it.
constexpr double kSeedMargin = 1.5;

Vec2 pixelOf(const Point2& p) {
  return {std::floor(static_cast<double>(static_cast<float>(p.x.value))),
          kScreenBottom - std::floor(kVerticalScale * p.y.value)};
}

}  // namespace

bool fillStaysInside(const SolidShape& solid) {
  const Vec2 a = pixelOf(solid.a), b = pixelOf(solid.b), c = pixelOf(solid.c);
  const Vec2 seed{std::floor((a.x + b.x + c.x) / 3), std::floor((a.y + b.y + c.y) / 3)};
  const double area = cross(b - a, c - a);
  if (area == 0) return true;  // three corners on one line: the converter does not fill
  const Vec2 corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const Vec2 from = corners[i];
    const Vec2 to = corners[(i + 1) % 3];
    const double edge = length(to - from);
    // Signed distance of the seed from the edge, positive on the triangle's side.
    const double inside = cross(to - from, seed - from) / edge * (area > 0 ? 1 : -1);
    if (inside < kSeedMargin) return false;
  }
  return true;
}

void outlineUnsafeSolids(std::vector<Shape>& shapes, Report& report) {
  std::vector<Shape> out;
  out.reserve(shapes.size());
  std::size_t outlined = 0;
  for (Shape& shape : shapes) {
    const auto* solid = std::get_if<SolidShape>(&shape);
    if (solid == nullptr || fillStaysInside(*solid)) {
      out.push_back(std::move(shape));
      continue;
    }
    ++outlined;
    out.push_back(LineShape{solid->a, solid->b});
    out.push_back(LineShape{solid->b, solid->c});
    out.push_back(LineShape{solid->c, solid->a});
  }
  if (outlined > 0) report.kinds["SOLID"].skipped["too small to fill on the screen, outlined"] += outlined;
  shapes = std::move(out);
}

}  // namespace quilmar::prep
