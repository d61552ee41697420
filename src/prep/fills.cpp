#include "prep/fills.h"

namespace quilmar::prep {

// Placeholder until the fills land: the outline alone.
FillPieces fillRegion(std::span<const std::vector<Vec2>> rings, const ScreenMap&) {
  FillPieces pieces;
  pieces.outlines.assign(rings.begin(), rings.end());
  return pieces;
}

}  // namespace quilmar::prep
