// The geometry of entities whose group codes repeat, read in the entity's own coordinates:
// polyline vertices, hatch boundary paths, multiline elements.
#pragma once

#include <vector>

#include "prep/drawing.h"
#include "prep/geometry.h"
#include "prep/nurbs.h"

namespace quilmar::prep {

struct PathVertex {
  Vec2 p;
  double bulge = 0;  // of the segment to the next vertex
};

// One piece of a path: a polyline with bulges, a conic, a NURBS curve, or a curve through fit
// points.
struct PathPiece {
  enum class Kind { Polyline, Conic, Spline, FitCurve };
  Kind kind = Kind::Polyline;
  std::vector<PathVertex> vertices;
  bool closed = false;
  Conic conic;
  NurbsCurve spline;
  std::vector<Vec2> fit;
};

// LWPOLYLINE: each 10 starts a vertex, 20 and 42 belong to it.
std::vector<PathVertex> lightPolylineVertices(const Entity& polyline);

// HATCH: every boundary path (polyline paths, and edge paths of lines, circular and elliptic
// arcs, and splines), in the hatch's object coordinates.
std::vector<PathPiece> hatchBoundary(const Entity& hatch);

// MLINE: each element as the points along the miter directions at every vertex (closed when
// the multiline is). Empty when the vertices do not give every element a point.
std::vector<std::vector<Vec2>> multilineElements(const Entity& multiline);

}  // namespace quilmar::prep
