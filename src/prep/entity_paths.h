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
  double bulge = 0;       // of the segment to the next vertex
  double startWidth = 0;  // of that segment, at this vertex
  double endWidth = 0;    // of that segment, at the next vertex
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

// LWPOLYLINE: each 10 starts a vertex, 20, 40, 41 and 42 belong to it; the constant width
// (43) is every vertex's unless it has widths of its own.
std::vector<PathVertex> lightPolylineVertices(const Entity& polyline);

// One boundary path of a hatch: its flags (code 92) and its pieces, which join end to end.
struct HatchPath {
  int flags = 0;
  std::vector<PathPiece> pieces;
};

inline constexpr int kHatchPathExternal = 1;    // code 92 bits
inline constexpr int kHatchPathOutermost = 16;

// HATCH: every boundary path (polyline paths, and edge paths of lines, circular and elliptic
// arcs, and splines), in the hatch's object coordinates.
std::vector<HatchPath> hatchPaths(const Entity& hatch);
// The pieces of every path, one after another.
std::vector<PathPiece> hatchBoundary(const Entity& hatch);

// MLINE: each element as the points along the miter directions at every vertex (closed when
// the multiline is). Empty when the vertices do not give every element a point.
std::vector<std::vector<Vec2>> multilineElements(const Entity& multiline);

}  // namespace quilmar::prep
