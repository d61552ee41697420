// LEADER: its path through the vertices (straight, or a smooth curve through them where code
// 72 asks for a spline) and, where code 71 keeps it on, a closed filled arrowhead at the first
// vertex.
#pragma once

#include "prep/drawing.h"
#include "prep/pen.h"

namespace quilmar::prep {

// The vertices are codes 10/20, repeated; `tolerance` bounds the curve's chords. False when
// the leader has fewer than two vertices.
bool drawLeader(const Entity& leader, double arrowSize, double tolerance, Pen& pen);

}  // namespace quilmar::prep
