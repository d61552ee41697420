#include "prep/arrowhead.h"

#include <cmath>
#include <vector>

namespace quilmar::prep {
namespace {

// Half the width over the length: a closed filled arrow is three times as long as it is wide.
constexpr double kHalfWidthShare = 1.0 / 6;

}  // namespace

Vec2 unitOf(Vec2 v) {
  const double n = length(v);
  return n > 0 && std::isfinite(n) ? (1 / n) * v : Vec2{0, 0};
}

void drawArrowhead(Vec2 tip, Vec2 back, double size, Pen& pen) {
  const Vec2 along = unitOf(back);
  if ((along.x == 0 && along.y == 0) || !(size > 0)) return;
  const Vec2 across{-along.y, along.x};
  const Vec2 base = tip + size * along;
  const double half = size * kHalfWidthShare;
  const std::vector<std::vector<Vec2>> rings{{tip, base + half * across, base + (-half) * across}};
  pen.fill(rings);
}

}  // namespace quilmar::prep
