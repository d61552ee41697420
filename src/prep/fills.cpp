#include "prep/fills.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "prep/converter_screen.h"
#include "prep/shapes.h"

namespace quilmar::prep {
namespace {

using Ring = std::vector<Vec2>;

// Boundary detail below this (in written units, about a third of a pixel) cannot show on the
// screen; leaving it out keeps the triangles few and fat.
constexpr double kScreenDetail = 0.3;
// Beyond this many corners a ring is cut into triangles no more: the clipping is quadratic.
constexpr std::size_t kMostCorners = 20000;

double signedArea(const Ring& ring) {
  double twice = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) twice += cross(ring[i], ring[(i + 1) % n]);
  return twice / 2;
}

bool samePoint(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// Without repeated corners (the closing one among them) and without corners on a straight run.
Ring cleaned(const Ring& ring) {
  Ring out;
  for (const Vec2& p : ring)
    if (std::isfinite(p.x) && std::isfinite(p.y) && (out.empty() || !samePoint(out.back(), p)))
      out.push_back(p);
  while (out.size() > 1 && samePoint(out.front(), out.back())) out.pop_back();
  for (bool removed = true; removed && out.size() >= 3;) {
    removed = false;
    for (std::size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
      const Vec2 before = out[(i + out.size() - 1) % out.size()];
      const Vec2 after = out[(i + 1) % out.size()];
      if (cross(out[i] - before, after - out[i]) == 0 && dot(out[i] - before, after - out[i]) >= 0) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
  }
  return out;
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double span = dot(ab, ab);
  const double t = span > 0 ? std::clamp(dot(p - a, ab) / span, 0.0, 1.0) : 0.0;
  return length(p - (a + t * ab));
}

// Douglas-Peucker on the run from..to (inclusive), marking the corners kept.
void keepDetail(const Ring& ring, std::size_t from, std::size_t to, double tolerance,
                std::vector<bool>& kept) {
  double farthest = 0;
  std::size_t at = from;
  for (std::size_t i = from + 1; i < to; ++i) {
    const double d = distanceToSegment(ring[i], ring[from], ring[to % ring.size()]);
    if (d > farthest) {
      farthest = d;
      at = i;
    }
  }
  if (farthest <= tolerance) return;
  kept[at] = true;
  keepDetail(ring, from, at, tolerance, kept);
  keepDetail(ring, at, to, tolerance, kept);
}

// The ring without the detail the screen cannot show (a tolerance in world units).
Ring simplified(const Ring& ring, double worldTolerance) {
  if (ring.size() <= 4 || !(worldTolerance > 0)) return ring;
  std::size_t opposite = 0;
  double farthest = -1;
  for (std::size_t i = 1; i < ring.size(); ++i)
    if (const double d = length(ring[i] - ring[0]); d > farthest) {
      farthest = d;
      opposite = i;
    }
  std::vector<bool> kept(ring.size(), false);
  kept[0] = kept[opposite] = true;
  keepDetail(ring, 0, opposite, worldTolerance, kept);
  keepDetail(ring, opposite, ring.size(), worldTolerance, kept);
  Ring out;
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (kept[i]) out.push_back(ring[i]);
  return out.size() >= 3 ? out : ring;
}

bool strictlyInside(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  if (samePoint(p, a) || samePoint(p, b) || samePoint(p, c)) return false;
  const double d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;  // a counter-clockwise triangle; on an edge counts
}

// One outer ring (counter-clockwise) with its holes (clockwise) joined into it: each hole, the
// one reaching farthest right first, is bridged from its rightmost corner to a corner of the
// outer ring that it sees along the ray to the right.
Ring bridged(Ring outer, std::vector<Ring> holes) {
  auto rightmost = [](const Ring& ring) {
    return static_cast<std::size_t>(
        std::max_element(ring.begin(), ring.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; }) -
        ring.begin());
  };
  std::sort(holes.begin(), holes.end(),
            [&](const Ring& a, const Ring& b) { return a[rightmost(a)].x > b[rightmost(b)].x; });
  for (const Ring& hole : holes) {
    const std::size_t m = rightmost(hole);
    const Vec2 from = hole[m];
    double nearest = std::numeric_limits<double>::infinity();
    std::size_t target = outer.size();
    Vec2 hit{};
    for (std::size_t i = 0, n = outer.size(); i < n; ++i) {
      const Vec2 a = outer[i], b = outer[(i + 1) % n];
      if ((a.y > from.y) == (b.y > from.y)) continue;
      const double x = a.x + (from.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x < from.x || x >= nearest) continue;
      nearest = x;
      hit = {x, from.y};
      target = a.x > b.x ? i : (i + 1) % n;
    }
    if (target == outer.size()) continue;  // not inside after all: left out
    // A corner inside the triangle from, hit, target would hide the target: take the one of
    // them closest in angle to the ray.
    const Vec2 candidate = outer[target];
    double bestAngle = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const Vec2 p = outer[i];
      if (samePoint(p, candidate)) continue;
      const bool inside = cross(hit - from, candidate - from) >= 0
                              ? strictlyInside(p, from, hit, candidate)
                              : strictlyInside(p, from, candidate, hit);
      if (!inside) continue;
      const double angle = std::atan2(std::abs(p.y - from.y), p.x - from.x);
      if (angle < bestAngle) {
        bestAngle = angle;
        target = i;
      }
    }
    Ring joined(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(target) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(m + k) % hole.size()]);
    joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(target), outer.end());
    outer = std::move(joined);
  }
  return outer;
}

// Ear clipping that always cuts the fattest ear, so that the triangles are as far from
// slivers as the ring allows. What cannot be cut (a ring that crosses itself) is left out.
class EarClipper {
 public:
  explicit EarClipper(const Ring& ring)
      : ring_(ring), next_(ring.size()), previous_(ring.size()), quality_(ring.size(), -1) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      next_[i] = (i + 1) % n;
      previous_[i] = (i + n - 1) % n;
    }
    left_ = n;
    for (std::size_t i = 0; i < n; ++i) quality_[i] = earQuality(i);
  }

  std::vector<Triangle> run() {
    std::vector<Triangle> triangles;
    while (left_ >= 3) {
      std::size_t best = ring_.size();
      for (std::size_t i = first_, k = 0; k < left_; ++k, i = next_[i])
        if (quality_[i] >= 0 && (best == ring_.size() || quality_[i] > quality_[best])) best = i;
      if (best == ring_.size()) break;
      if (quality_[best] > 0)
        triangles.push_back({ring_[previous_[best]], ring_[best], ring_[next_[best]]});
      cut(best);
    }
    return triangles;
  }

 private:
  // -1: not an ear; 0: a corner on a straight line (cut without a triangle); else the fatness,
  // twice the area over the sum of the squared sides (largest for an equilateral triangle).
  double earQuality(std::size_t i) const {
    const Vec2 a = ring_[previous_[i]], b = ring_[i], c = ring_[next_[i]];
    const double twiceArea = cross(b - a, c - b);
    if (twiceArea == 0) return 0;
    if (twiceArea < 0) return -1;
    for (std::size_t j = next_[next_[i]]; j != previous_[i]; j = next_[j])
      if (strictlyInside(ring_[j], a, b, c)) return -1;
    const double sides = dot(b - a, b - a) + dot(c - b, c - b) + dot(a - c, a - c);
    return twiceArea / sides;
  }

  void cut(std::size_t i) {
    const std::size_t before = previous_[i], after = next_[i];
    next_[before] = after;
    previous_[after] = before;
    if (first_ == i) first_ = after;
    --left_;
    if (left_ >= 3) {
      quality_[before] = earQuality(before);
      quality_[after] = earQuality(after);
    }
  }

  const Ring& ring_;
  std::vector<std::size_t> next_, previous_;
  std::vector<double> quality_;
  std::size_t first_ = 0;
  std::size_t left_ = 0;
};

SolidShape writtenSolid(const Triangle& t, const ScreenMap& screen) {
  const Vec2 a = screen.written(t.a), b = screen.written(t.b), c = screen.written(t.c);
  return {computedPoint(a.x, a.y), computedPoint(b.x, b.y), computedPoint(c.x, c.y)};
}

}  // namespace

bool insideEvenOdd(std::span<const std::vector<Vec2>> rings, Vec2 point) {
  bool inside = false;
  for (const Ring& ring : rings)
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % n];
      if ((a.y > point.y) != (b.y > point.y) &&
          point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y))
        inside = !inside;
    }
  return inside;
}

std::vector<int> nestingDepths(std::span<const std::vector<Vec2>> rings) {
  std::vector<int> depths(rings.size(), 0);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (rings[i].size() < 2) continue;
    // The middle of the first side stands for the ring: a shared corner would be ambiguous.
    const Vec2 probe = 0.5 * (rings[i][0] + rings[i][1]);
    for (std::size_t j = 0; j < rings.size(); ++j)
      if (j != i && insideEvenOdd(rings.subspan(j, 1), probe)) ++depths[i];
  }
  return depths;
}

FillPieces fillRegion(std::span<const std::vector<Vec2>> rings, const ScreenMap& screen) {
  FillPieces pieces;
  std::vector<Ring> clean;
  for (const Ring& ring : rings) {
    Ring c = cleaned(ring);
    if (c.size() >= 3 && signedArea(c) != 0) clean.push_back(std::move(c));
    else if (c.size() >= 2) pieces.outlines.push_back(std::move(c));
  }
  const std::size_t lineOutlines = pieces.outlines.size();
  if (!screen.known || clean.empty()) {
    pieces.outlines.insert(pieces.outlines.end(), clean.begin(), clean.end());
    return pieces;
  }
  const double worldDetail = screen.scale > 0 ? kScreenDetail / screen.scale : 0;
  for (Ring& ring : clean) {
    Ring simple = cleaned(simplified(ring, worldDetail));
    if (simple.size() >= 3 && signedArea(simple) != 0) ring = std::move(simple);
  }
  const std::vector<int> depths = nestingDepths(clean);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if (depths[i] % 2 != 0) continue;
    Ring outer = clean[i];
    if (signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
    std::vector<Ring> holes;
    for (std::size_t j = 0; j < clean.size(); ++j) {
      if (depths[j] != depths[i] + 1 || !insideEvenOdd(std::span(clean).subspan(i, 1), clean[j][0]))
        continue;
      Ring hole = clean[j];
      if (signedArea(hole) > 0) std::reverse(hole.begin(), hole.end());
      holes.push_back(std::move(hole));
    }
    const Ring joined = bridged(std::move(outer), std::move(holes));
    if (joined.size() > kMostCorners) {
      pieces.outlines.push_back(clean[i]);
      continue;
    }
    for (const Triangle& t : EarClipper(joined).run()) {
      // A piece outside the region (a ring crossing itself, a hole across the outer ring) is
      // no part of the fill.
      if (!insideEvenOdd(clean, (1.0 / 3) * (t.a + t.b + t.c))) continue;
      if (fillStaysInside(writtenSolid(t, screen))) pieces.triangles.push_back(t);
      else pieces.outlines.push_back({t.a, t.b, t.c});
    }
  }
  if (pieces.triangles.empty()) {
    // Nothing fills: the rings themselves draw the region best.
    pieces.outlines.resize(lineOutlines);
    pieces.outlines.insert(pieces.outlines.end(), clean.begin(), clean.end());
  }
  return pieces;
}

}  // namespace quilmar::prep
