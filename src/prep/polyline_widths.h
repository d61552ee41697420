// Wide polylines as the regions their widths cover: each straight segment a quadrilateral
// whose outer corner is mitred against its neighbour, each bulged segment an annular sector
// whose width changes evenly along the arc, in the polyline's own coordinates.
#pragma once

#include <span>
#include <vector>

#include "prep/entity_paths.h"
#include "prep/geometry.h"

namespace quilmar::prep {

struct WidthPieces {
  // Closed rings, one region each (a segment, or the wedge that closes a bevelled corner);
  // they may overlap one another, so each is filled on its own.
  std::vector<std::vector<Vec2>> regions;
  // The segments (by the index of their first vertex) with no width at either end: drawn as
  // their centre line.
  std::vector<std::size_t> bareSegments;
};

bool hasWidth(std::span<const PathVertex> vertices);

// Segments of zero length are passed over; arcs are flattened within `tolerance`.
WidthPieces widthPieces(std::span<const PathVertex> vertices, bool closed, double tolerance);

}  // namespace quilmar::prep
