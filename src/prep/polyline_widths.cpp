#include "prep/polyline_widths.h"

#include <algorithm>
#include <cmath>

namespace quilmar::prep {
namespace {

// A corner is mitred while its point stays within this many half widths of the vertex; a
// sharper one is bevelled (as CAD programs cut very sharp corners short).
constexpr double kMiterLimit = 4;
// An arc of a larger radius (or centre farther out) is drawn as its chord.
constexpr double kLargestRadius = 1e15;

struct Segment {
  std::size_t index = 0;
  std::vector<Vec2> left, right;  // the two sides along the direction of travel
  Vec2 startTangent, endTangent;  // unit directions of travel
  double startHalf = 0, endHalf = 0;
};

Vec2 unit(Vec2 v) {
  const double l = length(v);
  return l > 0 ? (1 / l) * v : Vec2{};
}

Vec2 leftOf(Vec2 direction) { return {-direction.y, direction.x}; }

Segment straight(Vec2 from, Vec2 to, double startHalf, double endHalf) {
  Segment s;
  const Vec2 d = unit(to - from);
  const Vec2 n = leftOf(d);
  s.left = {from + startHalf * n, to + endHalf * n};
  s.right = {from - startHalf * n, to - endHalf * n};
  s.startTangent = s.endTangent = d;
  return s;
}

// The points of the arc in the direction of travel, each with its share of the way.
Segment bulged(Vec2 from, Vec2 to, double bulge, double startHalf, double endHalf,
               double tolerance) {
  const Conic arc = bulgeArc(from, to, bulge);
  if (!(length(arc.u) <= kLargestRadius) || !(length(arc.centre) <= kLargestRadius))
    return straight(from, to, startHalf, endHalf);  // a bulge so slight that it is straight
  std::vector<Vec2> points = flattenConic(arc, tolerance);
  if (bulge < 0) std::reverse(points.begin(), points.end());
  const double radius = length(arc.u);
  Segment s;
  const std::size_t count = points.size();
  for (std::size_t k = 0; k < count; ++k) {
    const double share = count > 1 ? static_cast<double>(k) / static_cast<double>(count - 1) : 0;
    const double half = startHalf + (endHalf - startHalf) * share;
    const Vec2 outward = unit(points[k] - arc.centre);
    // Toward the centre the side stops there: a width beyond the diameter fills the disc.
    const double in = std::min(half, radius), out = half;
    const Vec2 inner = points[k] - in * outward, outer = points[k] + out * outward;
    s.left.push_back(bulge > 0 ? inner : outer);
    s.right.push_back(bulge > 0 ? outer : inner);
  }
  // Counter-clockwise travel turns the radius a quarter left; clockwise a quarter right.
  auto tangentAt = [&](Vec2 p) {
    const Vec2 r = unit(p - arc.centre);
    return bulge > 0 ? leftOf(r) : Vec2{r.y, -r.x};
  };
  s.startTangent = tangentAt(points.front());
  s.endTangent = tangentAt(points.back());
  return s;
}

// Where the lines a + s u and b + t v meet; false when they are parallel.
bool meet(Vec2 a, Vec2 u, Vec2 b, Vec2 v, Vec2& at) {
  const double denominator = cross(u, v);
  if (std::abs(denominator) <= 1e-12 * length(u) * length(v)) return false;
  at = a + (cross(b - a, v) / denominator) * u;
  return true;
}

// The corner at `vertex` between two wide segments: on its outer side a gap opens, which the
// mitre closes by moving both outer corners to where the outer sides meet, or a wedge fills.
void join(Segment& before, Segment& after, Vec2 vertex, std::vector<std::vector<Vec2>>& regions) {
  const double turn = cross(before.endTangent, after.startTangent);
  if (std::abs(turn) <= 1e-12) return;  // straight on: no gap
  const bool leftTurn = turn > 0;
  std::vector<Vec2>& outEnd = leftTurn ? before.right : before.left;
  std::vector<Vec2>& outStart = leftTurn ? after.right : after.left;
  const bool bothStraight = before.left.size() == 2 && after.left.size() == 2;
  Vec2 mitre;
  if (bothStraight &&
      meet(outEnd.back(), outEnd.back() - outEnd.front(), outStart.front(),
           outStart.back() - outStart.front(), mitre) &&
      dot(mitre - outEnd.back(), outEnd.back() - outEnd.front()) >= 0 &&
      dot(mitre - outStart.front(), outStart.back() - outStart.front()) <= 0 &&
      length(mitre - vertex) <= kMiterLimit * std::max(before.endHalf, after.startHalf)) {
    outEnd.back() = mitre;
    outStart.front() = mitre;
    return;
  }
  regions.push_back({vertex, outEnd.back(), outStart.front()});
}

std::vector<Vec2> ringOf(const Segment& s) {
  std::vector<Vec2> ring = s.left;
  ring.insert(ring.end(), s.right.rbegin(), s.right.rend());
  return ring;
}

}  // namespace

bool hasWidth(std::span<const PathVertex> vertices) {
  return std::any_of(vertices.begin(), vertices.end(), [](const PathVertex& v) {
    return (std::isfinite(v.startWidth) && v.startWidth > 0) ||
           (std::isfinite(v.endWidth) && v.endWidth > 0);
  });
}

WidthPieces widthPieces(std::span<const PathVertex> vertices, bool closed, double tolerance) {
  WidthPieces pieces;
  const std::size_t count = vertices.size();
  const std::size_t segmentCount = closed ? count : (count == 0 ? 0 : count - 1);
  auto halfOf = [](double width) { return std::isfinite(width) ? std::abs(width) / 2 : 0.0; };
  std::vector<Segment> wide;   // in the order of travel
  std::vector<bool> followsOn;  // whether a segment starts where the one before it in `wide` ends
  std::size_t lastIndex = segmentCount;
  for (std::size_t i = 0; i < segmentCount; ++i) {
    const PathVertex& from = vertices[i];
    const PathVertex& to = vertices[(i + 1) % count];
    if (from.p.x == to.p.x && from.p.y == to.p.y) continue;
    const double startHalf = halfOf(from.startWidth), endHalf = halfOf(from.endWidth);
    if (startHalf == 0 && endHalf == 0) {
      pieces.bareSegments.push_back(i);
      continue;
    }
    Segment s = from.bulge == 0 || !std::isfinite(from.bulge)
                    ? straight(from.p, to.p, startHalf, endHalf)
                    : bulged(from.p, to.p, from.bulge, startHalf, endHalf, tolerance);
    s.index = i;
    s.startHalf = startHalf;
    s.endHalf = endHalf;
    followsOn.push_back(lastIndex != segmentCount && lastIndex + 1 == i);
    lastIndex = i;
    wide.push_back(std::move(s));
  }
  std::vector<std::vector<Vec2>> wedges;
  for (std::size_t k = 1; k < wide.size(); ++k)
    if (followsOn[k]) join(wide[k - 1], wide[k], vertices[wide[k].index].p, wedges);
  if (closed && wide.size() > 1 && wide.front().index == 0 && wide.back().index == segmentCount - 1)
    join(wide.back(), wide.front(), vertices[0].p, wedges);
  for (const Segment& s : wide) pieces.regions.push_back(ringOf(s));
  pieces.regions.insert(pieces.regions.end(), wedges.begin(), wedges.end());
  return pieces;
}

}  // namespace quilmar::prep
