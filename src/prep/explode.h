// The drawing to the six kinds in world coordinates: blocks expanded, curves flattened, MTEXT
// to TEXT lines, what is not drawn skipped and counted.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "prep/drawing.h"
#include "prep/report.h"
#include "prep/screen_map.h"
#include "prep/shapes.h"

namespace quilmar::prep {

inline constexpr std::size_t kMostShapes = 10'000'000;
inline constexpr int kDeepestNesting = 32;

struct ExplodeOptions {
  bool explode = true;     // false: the six kinds as the converter reads them, nothing else
  double tolerance = 0;    // chord tolerance; 0: the default, relative to the drawing's size
  std::size_t mostShapes = kMostShapes;
  bool fills = true;       // false: widths, fills and hatch patterns left out (centre lines, boundaries)
  // Fills adapter (until the exploder's Pen carries the screen map): where the shapes land.
  ScreenMap screen;
};

// More shapes than the bound would be written.
class TooManyShapes : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The default chord tolerance: a ten-thousandth of the diagonal of the entities' points.
double defaultTolerance(const Drawing& drawing);

// The shapes' untouched number texts point into the drawing: keep it while they are used.
std::vector<Shape> explode(const Drawing& drawing, const ExplodeOptions& options, Report& report);

}  // namespace quilmar::prep
