// A filled region as the converter can fill it: SOLID triangles whose fill seed lies safely
// inside them on the screen, and the outline where a piece is too small or too thin for that.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "prep/geometry.h"
#include "prep/screen_map.h"
#include "prep/triangulation.h"

namespace quilmar::prep {

struct Segment2 {
  Vec2 from, to;
};

struct FillPieces {
  std::vector<Triangle> triangles;        // each fills safely on the screen
  std::vector<Segment2> lines;            // lines a pixel apart that cover a piece too thin to fill
  std::vector<std::vector<Vec2>> outlines;  // closed rings drawn as lines
};

// Beyond this many corners in all (after the screen's simplification) a region is drawn as its
// rings: cutting it is quadratic in its corners.
inline constexpr std::size_t kMostFillCorners = 5000;

// Rings in world coordinates, even-odd rule: a ring inside one other ring is a hole, inside
// two an island, and so on. The triangles cover the region and nothing beyond it; a piece whose
// fill would not stay inside its triangle (judged on the written values) is covered by lines a
// pixel apart instead. With the screen not known yet, the rings come back as outlines: they
// take the same room. Outlines alone (no triangles, no lines) mean that the region is too
// small to show as more than its boundary.
FillPieces fillRegion(std::span<const std::vector<Vec2>> rings, const ScreenMap& screen);

// The stretches of the line origin + t direction that lie inside the rings by the even-odd
// rule, as pairs of t, in order.
std::vector<std::pair<double, double>> insideSpans(std::span<const std::vector<Vec2>> rings,
                                                   Vec2 origin, Vec2 direction);

// How many of the other rings hold each ring (even: filled, odd: a hole).
std::vector<int> nestingDepths(std::span<const std::vector<Vec2>> rings);

// Whether the point lies inside the rings by the even-odd rule.
bool insideEvenOdd(std::span<const std::vector<Vec2>> rings, Vec2 point);

}  // namespace quilmar::prep
