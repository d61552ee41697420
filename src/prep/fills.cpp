#include "prep/fills.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "prep/converter_screen.h"
#include "prep/triangulation.h"
#include "prep/shapes.h"

namespace quilmar::prep {
namespace {

using Ring = std::vector<Vec2>;

// Boundary detail below this (in written units, under a pixel) barely shows on the screen, whose
// outlines are floored to whole pixels anyway; leaving it out keeps the triangles few and fat
// (at a third of a pixel, a ring 20 pixels wide is cut into pieces too slender to fill).
constexpr double kScreenDetail = 0.7;
// Covering lines lie this far apart (written units): closer than a pixel across and down.
constexpr double kCoverSpacing = 0.9;
// A piece thinner than this (written units) shows as its boundary alone.
constexpr double kThinnestCovered = 1.5;
// Covering lines beyond this many per corner of the region (and beyond the number always
// allowed) are not drawn.
constexpr std::size_t kMostCoverLinesPerCorner = 4;
constexpr std::size_t kCoverLinesAlwaysAllowed = 1000;
// Written values beyond this lie far off the screen: not judged, never filled.
constexpr double kFarthestJudged = 1e9;
// An unsafe triangle is never more than a few pixels thick; this only bounds odd input.
constexpr double kMostCoverLines = 16;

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
  // The corners farthest out in x and y stay, so that the ring keeps its extents.
  std::vector<std::size_t> anchors{0, opposite};
  for (auto by : {+[](Vec2 a, Vec2 b) { return a.x < b.x; }, +[](Vec2 a, Vec2 b) { return a.y < b.y; }}) {
    const auto [low, high] = std::minmax_element(ring.begin(), ring.end(), by);
    anchors.push_back(static_cast<std::size_t>(low - ring.begin()));
    anchors.push_back(static_cast<std::size_t>(high - ring.begin()));
  }
  std::sort(anchors.begin(), anchors.end());
  anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
  std::vector<bool> kept(ring.size(), false);
  for (std::size_t k = 0; k < anchors.size(); ++k) {
    kept[anchors[k]] = true;
    const std::size_t to = k + 1 < anchors.size() ? anchors[k + 1] : ring.size();
    keepDetail(ring, anchors[k], to, worldTolerance, kept);
  }
  Ring out;
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (kept[i]) out.push_back(ring[i]);
  return out.size() >= 3 ? out : ring;
}

// Whether the converter fills the triangle, and only the triangle: corners on three pixels not
// in one line (else it draws lines only), the seed clear of the outline.
bool fillsOnScreen(const Triangle& t, const ScreenMap& screen) {
  const Vec2 a = screen.written(t.a), b = screen.written(t.b), c = screen.written(t.c);
  for (const Vec2 p : {a, b, c})
    if (!(std::abs(p.x) < kFarthestJudged && std::abs(p.y) < kFarthestJudged)) return false;
  const SolidShape solid{computedPoint(a.x, a.y), computedPoint(b.x, b.y), computedPoint(c.x, c.y)};
  auto pixel = [](Vec2 p) {
    return Vec2{static_cast<double>(pixelColumn(p.x)), static_cast<double>(pixelRow(p.y))};
  };
  const Vec2 pa = pixel(a), pb = pixel(b), pc = pixel(c);
  return cross(pb - pa, pc - pa) != 0 && fillStaysInside(solid);
}

// The triangle's height over its longest side, and that side first.
double heightOverLongest(Triangle& t) {
  const double ab = length(t.b - t.a), bc = length(t.c - t.b), ca = length(t.a - t.c);
  if (bc >= ab && bc >= ca) t = {t.b, t.c, t.a};
  else if (ca >= ab && ca >= bc) t = {t.c, t.a, t.b};
  const double base = length(t.b - t.a);
  return base > 0 ? std::abs(cross(t.b - t.a, t.c - t.a)) / base : 0;
}

// Lines parallel to the longest side, `spacing` apart, from half a spacing above it up to the
// far corner.
void coverTriangle(Triangle t, double spacing, std::vector<Segment2>& lines) {
  const double height = heightOverLongest(t);
  if (!(height > 0)) return;
  const double first = std::min(spacing / 2, height / 2);
  const double count = std::ceil((height - first) / spacing);
  for (double k = 0; k < count && k < kMostCoverLines; ++k) {
    const double share = (first + k * spacing) / height;
    lines.push_back({t.a + share * (t.c - t.a), t.b + share * (t.c - t.b)});
  }
}

// Lines along `direction` across the whole region, `spacing` apart; false when more than
// `most` would be needed.
bool coverRegion(std::span<const Ring> rings, Vec2 direction, double spacing, std::size_t most,
                 std::vector<Segment2>& lines) {
  const Vec2 across{-direction.y, direction.x};
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (const Ring& ring : rings)
    for (const Vec2& p : ring) {
      low = std::min(low, dot(p, across));
      high = std::max(high, dot(p, across));
    }
  if ((high - low) / spacing > static_cast<double>(most)) return false;
  std::vector<Segment2> made;
  const double count = std::ceil((high - low) / spacing - 0.5);
  for (double k = 0; k < count; ++k) {
    const Vec2 origin = (low + (k + 0.5) * spacing) * across;
    for (const auto& [from, to] : insideSpans(rings, origin, direction))
      made.push_back({origin + from * direction, origin + to * direction});
  }
  if (made.size() > most) return false;
  lines.insert(lines.end(), made.begin(), made.end());
  return true;
}

}  // namespace

std::vector<std::pair<double, double>> insideSpans(std::span<const std::vector<Vec2>> rings,
                                                   Vec2 origin, Vec2 direction) {
  std::vector<double> crossings;
  for (const Ring& ring : rings)
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % n];
      // Sides of the corners against the line; a corner exactly on it counts as above, so a
      // line through a corner crosses once or not at all.
      const double sa = cross(direction, a - origin), sb = cross(direction, b - origin);
      if ((sa >= 0) == (sb >= 0)) continue;
      const Vec2 at = a + (sa / (sa - sb)) * (b - a);
      crossings.push_back(dot(at - origin, direction) / dot(direction, direction));
    }
  std::sort(crossings.begin(), crossings.end());
  std::vector<std::pair<double, double>> spans;
  for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
    if (crossings[i + 1] > crossings[i]) spans.emplace_back(crossings[i], crossings[i + 1]);
  return spans;
}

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
  if (!screen.known || clean.empty() || !(screen.scale > 0)) {
    pieces.outlines.insert(pieces.outlines.end(), clean.begin(), clean.end());
    return pieces;
  }
  const double perWritten = 1 / screen.scale;  // world units per written unit
  for (Ring& ring : clean) {
    Ring simple = cleaned(simplified(ring, kScreenDetail * perWritten));
    if (simple.size() >= 3 && signedArea(simple) != 0) ring = std::move(simple);
  }
  std::size_t corners = 0;
  for (const Ring& ring : clean) corners += ring.size();
  if (corners > kMostFillCorners) {
    pieces.outlines.insert(pieces.outlines.end(), clean.begin(), clean.end());
    return pieces;
  }
  std::vector<Triangle> thin;
  double thickest = 0;
  const std::vector<int> depths = nestingDepths(clean);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if (depths[i] % 2 != 0) continue;
    Ring outer = clean[i];
    if (signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
    std::vector<Ring> holes;
    std::vector<Ring> own{clean[i]};  // the outer ring and its holes, for the test of each piece
    for (std::size_t j = 0; j < clean.size(); ++j) {
      if (depths[j] != depths[i] + 1 || !insideEvenOdd(std::span(clean).subspan(i, 1), clean[j][0]))
        continue;
      own.push_back(clean[j]);
      Ring hole = clean[j];
      if (signedArea(hole) > 0) std::reverse(hole.begin(), hole.end());
      holes.push_back(std::move(hole));
    }
    for (Triangle t : triangulate(std::move(outer), std::move(holes))) {
      // A piece outside the region (a ring crossing itself, a hole across the outer ring) is
      // no part of the fill.
      if (!insideEvenOdd(own, (1.0 / 3) * (t.a + t.b + t.c))) continue;
      if (fillsOnScreen(t, screen)) {
        pieces.triangles.push_back(t);
        continue;
      }
      thickest = std::max(thickest, heightOverLongest(t) * screen.scale);
      thin.push_back(t);
    }
  }
  const double spacing = kCoverSpacing * perWritten;
  if (pieces.triangles.empty()) {
    if (thickest < kThinnestCovered) {
      pieces.outlines.insert(pieces.outlines.end(), clean.begin(), clean.end());
      return pieces;
    }
    // A thin region as a whole (a wide line, a narrow band): lines along its longest side.
    Vec2 along{1, 0};
    double longest = 0;
    for (const Ring& ring : clean)
      for (std::size_t k = 0; k < ring.size(); ++k)
        if (const double l = length(ring[(k + 1) % ring.size()] - ring[k]); l > longest) {
          longest = l;
          along = (1 / l) * (ring[(k + 1) % ring.size()] - ring[k]);
        }
    if (coverRegion(clean, along, spacing, 2 * thin.size() + 8, pieces.lines)) {
      pieces.outlines.insert(pieces.outlines.end(), clean.begin(), clean.end());
      return pieces;
    }
  }
  for (const Triangle& t : thin) coverTriangle(t, spacing, pieces.lines);
  // Thin pieces far larger than the screen (a ring of a huge radius) would need lines without
  // end: their outline alone then.
  if (pieces.lines.size() > std::max(kMostCoverLinesPerCorner * corners, kCoverLinesAlwaysAllowed))
    pieces.lines.clear();
  // The covering lines stop short of the boundary: the outline draws it, and keeps the extents
  // that --fit measured when it chose the screen map.
  if (!thin.empty()) pieces.outlines.insert(pieces.outlines.end(), clean.begin(), clean.end());
  return pieces;
}

}  // namespace quilmar::prep
