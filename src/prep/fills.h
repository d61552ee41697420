// A filled region as the converter can fill it: SOLID triangles whose fill seed lies safely
// inside them on the screen, and the outline where a piece is too small or too thin for that.
#pragma once

#include <span>
#include <vector>

#include "prep/geometry.h"
#include "prep/screen_map.h"

namespace quilmar::prep {

struct Triangle {
  Vec2 a, b, c;
};

struct FillPieces {
  std::vector<Triangle> triangles;        // each fills safely on the screen
  std::vector<std::vector<Vec2>> outlines;  // closed rings drawn as lines
};

// Rings in world coordinates, even-odd rule: a ring inside one other ring is a hole, inside
// two an island, and so on. The triangles cover the region and nothing beyond it; a piece whose
// fill would not stay inside its triangle (judged on the written values) becomes its outline.
// With the screen not known yet, the rings come back as outlines: they take the same room.
// The outlines alone (no triangles) mean that nothing of the region can be filled.
FillPieces fillRegion(std::span<const std::vector<Vec2>> rings, const ScreenMap& screen);

// How many of the other rings hold each ring (even: filled, odd: a hole).
std::vector<int> nestingDepths(std::span<const std::vector<Vec2>> rings);

// Whether the point lies inside the rings by the even-odd rule.
bool insideEvenOdd(std::span<const std::vector<Vec2>> rings, Vec2 point);

}  // namespace quilmar::prep
