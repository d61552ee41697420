// The closed filled arrowhead of dimensions and leaders: a triangle a size long and a third of
// that wide, its tip on the point it marks.
#pragma once

#include "prep/geometry.h"
#include "prep/pen.h"

namespace quilmar::prep {

// `back` points from the tip along the line the arrow sits on; nothing for a zero direction
// or size.
void drawArrowhead(Vec2 tip, Vec2 back, double size, Pen& pen);

// The unit vector of `v`, or zero.
Vec2 unitOf(Vec2 v);

}  // namespace quilmar::prep
