// A pattern hatch as its pattern lines clipped to its boundary: the families of parallel lines
// the entity defines (angle, base point, offset from one line to the next, dashes), already at
// the hatch's scale and angle, within the region by the even-odd rule.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "prep/drawing.h"
#include "prep/fills.h"
#include "prep/geometry.h"

namespace quilmar::prep {

struct PatternLine {
  double angleDegrees = 0;    // 53
  Vec2 base;                  // 43/44: a point of the first line
  Vec2 offset;                // 45/46: from one line of the family to the next
  std::vector<double> dashes;  // 49: drawn (positive), gap (negative), dot (0); none: solid
};

// The pattern definition lines after code 78, in the hatch's object coordinates.
std::vector<PatternLine> hatchPatternLines(const Entity& hatch);

// The distance between neighbouring lines of the family, across them.
double lineSpacing(const PatternLine& line);

// The drawn pieces of every family within the rings (a dot as a piece of no length); nothing
// when more than `most` pieces would be needed.
std::optional<std::vector<Segment2>> patternPieces(std::span<const PatternLine> lines,
                                                   std::span<const std::vector<Vec2>> rings,
                                                   std::size_t most);

}  // namespace quilmar::prep
