// The box around what is written, and --fit: the uniform scale and move onto the converter's
// screen.
#pragma once

#include <vector>

#include "prep/screen_map.h"
#include "prep/shapes.h"

namespace quilmar::prep {

struct Extents {
  bool empty = true;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The converter's screen: x from 0 to 639 and y from 0 to 236, which it turns into the rows
// 199 to 0 with its vertical scale of 0.843.
inline constexpr double kScreenWidth = 639;
inline constexpr double kScreenHeight = 236;

Extents extentsOf(const std::vector<Shape>& shapes);

// The box grown a shape at a time.
class GrowingExtents {
 public:
  void add(const Shape& shape);
  void add(const Extents& later);  // as if its shapes were added one by one
  const Extents& box() const { return box_; }

 private:
  Extents box_;
};

// The uniform scale that brings the extents onto the screen box.
double fitScale(const Extents& box);

// Scales and moves every shape so that the extents fill the screen box (uniformly, the lower
// left corner at 0,0). Every value becomes a computed one. Returns the move made.
ScreenMap fitToScreen(std::vector<Shape>& shapes);

// One shape moved as fitToScreen moves it onto the screen for the extents `box` (not empty).
class ScreenFit {
 public:
  explicit ScreenFit(const Extents& box);
  void apply(Shape& shape) const;

 private:
  double scale_, lowX_, lowY_;
};

}  // namespace quilmar::prep
