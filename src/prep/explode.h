// The drawing to the six kinds in world coordinates: blocks expanded, curves flattened, MTEXT
// to TEXT lines, what is not drawn skipped and counted.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

#include "prep/drawing.h"
#include "prep/report.h"
#include "prep/screen_map.h"
#include "prep/shapes.h"
#include "prep/text_mode.h"

namespace quilmar::prep {

// The default bound on the entities written: far beyond the about 15,000 drawing statements a
// compiled program holds, and within what a disk and the converter take in minutes (an entity
// is at most some 330 bytes, so the bytes written are bounded too).
inline constexpr std::size_t kMostShapes = 1'000'000;
inline constexpr int kDeepestNesting = 32;

struct ExplodeOptions {
  bool explode = true;     // false: the six kinds as the converter reads them, nothing else
  double tolerance = 0;    // chord tolerance; 0: the default, relative to the drawing's size
  std::size_t mostShapes = kMostShapes;
  TextMode text = TextMode::Converter;
  ScreenMap screen;        // where the world lands on the converter's screen, for fills
  bool fills = true;       // false: widths, fills and hatch patterns left out (centre lines, boundaries)
  bool linetypes = true;   // false: every line solid (with --fit they are dashed by their linetype)
  bool fitted = false;     // --fit: the screen is the view, so XLINE and RAY reach its edges
};

// A count of skipped entities grows no further: the counts of a copy array that no drawing
// reaches.
inline constexpr double kMostSkipCount = 1e18;

// More shapes than the bound would be written.
class TooManyShapes : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The default chord tolerance: a ten-thousandth of the diagonal of the entities' points
// (codes 10 and 20 of the top-level entities).
class ToleranceRange {
 public:
  void add(const Entity& entity);
  double tolerance() const;

 private:
  struct Range {
    bool any = false;
    double low = 0, high = 0;
    void add(double v);
  };
  Range x_, y_;
};

double defaultTolerance(const Drawing& drawing);

// Where the shapes go as they are made. An untouched number's text points into the entity
// that made it (or its block): use it before the next entity is taken.
class ShapeSink {
 public:
  virtual ~ShapeSink() = default;
  virtual void shape(Shape&& shape) = 0;
};

class Exploder;

// The top-level entities one at a time, exploded into the sink. The drawing holds the
// header, layers and blocks; its entities are not looked at.
class EntityExploder {
 public:
  // `madeBefore`: the shapes made before this one began, which count against the bound.
  EntityExploder(const Drawing& drawing, const ExplodeOptions& options, Report& report,
                 ShapeSink& sink, std::size_t madeBefore = 0);
  ~EntityExploder();
  EntityExploder(const EntityExploder&) = delete;
  EntityExploder& operator=(const EntityExploder&) = delete;

  void take(const Entity& entity);  // throws ReadFailure and TooManyShapes
  std::size_t made() const;  // with madeBefore
  // The least bound on the shapes (ExplodeOptions::mostShapes) under which every entity taken
  // would have made what it made.
  double boundNeeded() const;

 private:
  std::unique_ptr<Exploder> exploder_;
};

// The shapes' untouched number texts point into the drawing: keep it while they are used.
std::vector<Shape> explode(const Drawing& drawing, const ExplodeOptions& options, Report& report);

}  // namespace quilmar::prep
