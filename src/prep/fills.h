// A filled region as the converter can fill it: SOLID triangles whose fill seed lies safely
// inside them on the screen, and the outline where a piece is too small or too thin for that.
#pragma once

#include <span>
#include <vector>

#include "prep/geometry.h"
#include "prep/screen_map.h"

namespace quilmar::prep {

struct Triangle {
  Vec2 a, b, c;
};

struct FillPieces {
  std::vector<Triangle> triangles;        // each fills safely on the screen
  std::vector<std::vector<Vec2>> outlines;  // closed rings drawn as lines
};

// Rings in world coordinates, even-odd rule.
FillPieces fillRegion(std::span<const std::vector<Vec2>> rings, const ScreenMap& screen);

}  // namespace quilmar::prep
