// The six kinds the converter reads, in world coordinates, as the preparer writes them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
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
const char* kindName(std::size_t kind);  // by the shape's index in Shape

// Leaves out the shapes marked, in place: the rest keep their order, and no second list is made.
inline void leaveOutMarked(std::vector<Shape>& shapes, const std::vector<bool>& marked) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    if (!marked[i]) {
      if (kept != i) shapes[kept] = std::move(shapes[i]);
      ++kept;
    }
  shapes.resize(kept);
}

inline Number computed(double value) { return {value, {}}; }
inline Point2 computedPoint(double x, double y) { return {computed(x), computed(y)}; }

}  // namespace quilmar::prep
