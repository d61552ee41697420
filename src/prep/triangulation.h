// A polygon with holes cut into triangles: each hole bridged into the outer ring, the ring cut
// ear by ear, then inner edges flipped towards the constrained Delaunay triangulation and on
// while that makes the thinner of two neighbours thicker, so that the triangles are as far
// from slivers as the boundary allows.
#pragma once

#include <vector>

#include "prep/geometry.h"

namespace quilmar::prep {

struct Triangle {
  Vec2 a, b, c;
};

// `outer` turns counter-clockwise and every hole clockwise; holes lie inside the outer ring and
// apart from one another. The triangles turn counter-clockwise. A ring that crosses itself may
// give pieces outside it, which the caller leaves out.
std::vector<Triangle> triangulate(std::vector<Vec2> outer, std::vector<std::vector<Vec2>> holes);

}  // namespace quilmar::prep
