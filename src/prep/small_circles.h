// The converter draws a circle or arc at the whole part of its radius, and the graphics library
// shrinks it across the rows by the screen's aspect, again to a whole number: a small one comes
// out a dot, or more than a pixel too small. On the screen (--fit) such a one is drawn as its
// chords instead, which the converter places to the pixel.
#pragma once

#include <functional>

#include "prep/shapes.h"

namespace quilmar::prep {

// From this written radius up the converter's own circle stays within a pixel of the true one;
// below a pixel it is a dot either way.
inline constexpr double kSmallestConverterRadius = 6;
inline constexpr double kLargestDotRadius = 1;

// A CIRCLE or ARC in written values whose radius lies between the two, as LINEs (through the
// curve's points at each quarter turn within it, so its box is the same); false, and nothing
// given, for any other shape.
bool chordsOfSmallCurve(const Shape& shape, const std::function<void(LineShape&&)>& line);

}  // namespace quilmar::prep
