// A DIMENSION whose block is missing, drawn from its definition points: extension lines, the
// dimension line or arc, closed filled arrowheads and the text of code 1 or the measured value,
// for the linear (rotated), aligned, angular (two lines, three points), diameter, radius and
// ordinate kinds.
#pragma once

#include <string>

#include "prep/dimension_style.h"
#include "prep/drawing.h"
#include "prep/pen.h"
#include "prep/text_codes.h"

namespace quilmar::prep {

// The points are the drawing's (codes 10, 11, 13-16 and their 20s), seen from above. False,
// and nothing drawn, for an unknown kind or definition points that give no geometry.
bool drawDimension(const Entity& dimension, const DimensionStyle& style,
                   const TextEncoding& encoding, Pen& pen);

// A measured value with the style's decimals (trailing zeros left out where DIMZIN says).
std::string measuredText(double value, int decimals, int zeroSuppression);

}  // namespace quilmar::prep
