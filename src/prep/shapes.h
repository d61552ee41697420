// The six kinds the converter reads, in world coordinates, as the preparer writes them.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "prep/drawing.h"

namespace quilmar::prep {

struct Point2 {
  Number x;
  Number y;
};

struct LineShape { Point2 from, to; };
struct CircleShape { Point2 centre; Number radius; };
struct ArcShape { Point2 centre; Number radius, startDegrees, endDegrees; };
struct TextShape { Point2 at; std::string bytes; };  // code page 437
struct SolidShape { Point2 a, b, c; };
struct PointShape { Point2 at; };

using Shape = std::variant<LineShape, CircleShape, ArcShape, TextShape, SolidShape, PointShape>;

const char* kindName(const Shape& shape);

inline Number computed(double value) { return {value, {}}; }
inline Point2 computedPoint(double x, double y) { return {computed(x), computed(y)}; }

}  // namespace quilmar::prep
