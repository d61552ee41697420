// The converter's screen as the preparer foresees it: the pixel of every value (x floored; y
// scaled by the single-precision 0.843, floored and turned over against row 199, or 191 for
// text), whether a SOLID's fill stays inside its triangle, and statements that would repeat.
#pragma once

#include <cstddef>
#include <vector>

#include "prep/report.h"
#include "prep/shapes.h"

namespace quilmar::prep {

inline constexpr int kScreenBottom = 199;
inline constexpr int kTextBaseline = 191;

long long pixelColumn(double x);
long long pixelRow(double y, int base = kScreenBottom);

// The converter outlines the triangle and floods from the centre of its pixel corners; for a
// triangle a few pixels across that seed lands on or beyond the outline, and the flood covers
// the screen.
bool fillStaysInside(const SolidShape& solid);

// SOLIDs whose fill would not stay inside become their three outline LINEs; counted in the
// report under SOLID.
void outlineUnsafeSolids(std::vector<Shape>& shapes, Report& report);

// Leaves out every LINE, CIRCLE, ARC, TEXT and POINT whose statement would draw exactly what an
// earlier one drew (a line counts the same in both directions); SOLIDs stay, since their fills
// follow the order. Counted in the report.
void dropRepeatedStatements(std::vector<Shape>& shapes, Report& report);

}  // namespace quilmar::prep
