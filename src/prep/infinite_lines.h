// XLINE and RAY run on to the edges of whatever view shows them. On the fitted screen the view
// is the screen's box, so there each is the piece of it within that box.
#pragma once

#include <optional>

#include "prep/fills.h"
#include "prep/geometry.h"

namespace quilmar::prep {

struct ViewBox {
  double minX, minY, maxX, maxY;
};

// The piece within the box of the line through `base` along `direction`, both ways or (a ray)
// forward only; nothing where it misses the box or has no direction.
std::optional<Segment2> pieceInView(Vec2 base, Vec2 direction, bool forwardOnly, const ViewBox& view);

}  // namespace quilmar::prep
