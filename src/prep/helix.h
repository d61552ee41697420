// A HELIX is a SPLINE with the helix's own description after it (axis, radius, turns); its
// curve is the spline data, seen from above.
#pragma once

#include "prep/drawing.h"

namespace quilmar::prep {

// The helix with only its spline codes (those before the AcDbHelix marker, whose 10, 11 and 12
// are the axis, not control points), to be drawn as a SPLINE.
Entity helixSpline(const Entity& helix);

}  // namespace quilmar::prep
