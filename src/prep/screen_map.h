// Where a world point lands on the converter's screen: the values written (the --fit move, or
// the world itself) and their pixels, so that fills and the screen's simplification can judge
// what the converter will draw.
#pragma once

#include "prep/geometry.h"

namespace quilmar::prep {

struct ScreenMap {
  double scale = 1;  // --fit: (world - low corner) * scale
  double lowX = 0;
  double lowY = 0;
  bool known = true;  // false in the first --fit pass, before the scale is known

  Vec2 written(Vec2 world) const { return {(world.x - lowX) * scale, (world.y - lowY) * scale}; }
  // Screen pixels per world unit, across (the converter's rows are 0.843 of a unit).
  double pixelsPerUnit() const { return scale; }
  bool operator==(const ScreenMap&) const = default;
};

}  // namespace quilmar::prep
