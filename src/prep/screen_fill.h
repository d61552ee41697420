// Whether the converter's fill of a SOLID stays inside its triangle on the screen. The converter
// outlines the triangle and floods from the centre of its pixel corners; for a triangle only a
// few pixels across that seed lands on or beyond the outline, and the flood covers the screen.
#pragma once

#include <vector>

#include "prep/report.h"
#include "prep/shapes.h"

namespace quilmar::prep {

bool fillStaysInside(const SolidShape& solid);

// SOLIDs whose fill would not stay inside become their three outline LINEs; counted in the
// report under SOLID.
void outlineUnsafeSolids(std::vector<Shape>& shapes, Report& report);

}  // namespace quilmar::prep
