// LEADER: its path through the vertices (straight, or a smooth curve through them where code
// 72 asks for a spline), the hook line under its text annotation, and, where code 71 keeps it
// on, a closed filled arrowhead at the first vertex.
#pragma once

#include "prep/dimension_style.h"
#include "prep/drawing.h"
#include "prep/pen.h"

namespace quilmar::prep {

// The vertices are codes 10/20, repeated; `tolerance` bounds the curve's chords. A leader
// with a text annotation (73 = 0) and a hook line (75 = 1) runs on from its last vertex along
// the horizontal direction (211/221, turned back where 74 = 1) by the text's width (41) and
// the style's gap. The arrowhead has the style's size. False when the leader has fewer than
// two vertices.
bool drawLeader(const Entity& leader, const DimensionStyle& style, double tolerance, Pen& pen);

}  // namespace quilmar::prep
