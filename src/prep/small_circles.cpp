/*
 * Replaces a circle or arc too small for the converter by short lines, handed one at a time to the
 * caller's callback. chordsOfSmallCurve reduces either kind to a start and a counter-clockwise
 * sweep, and chords cuts that sweep at the quarter turns and divides each part evenly. The result
 * tells the caller whether the lines stand in for the shape or the shape is still to be drawn.
 */
#include "prep/small_circles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "prep/geometry.h"

namespace quilmar::prep {
namespace {

constexpr double kSagitta = 0.25;  // screen pixels between a chord and its curve
constexpr double kQuarterTurn = 90;

void chords(double cx, double cy, double radius, double startDegrees, double sweepDegrees,
            const std::function<void(LineShape&&)>& line) {
  // A circle gives 0, 90, 180, 270, 360; an arc from 350 sweeping 20 gives 350, 360, 370. A start
  // that is itself a quarter is not entered twice.
  std::vector<double> angles{startDegrees};
  for (double quarter = std::ceil(startDegrees / kQuarterTurn) * kQuarterTurn;
       quarter < startDegrees + sweepDegrees; quarter += kQuarterTurn)
    if (quarter > startDegrees) angles.push_back(quarter);
  angles.push_back(startDegrees + sweepDegrees);
  // A chord over angle a lies r(1 - cos(a/2)) from its curve at most, solved here for a. Radius 2
  // gives about 57.9 degrees, so a quarter takes 2 pieces. Radii from 1 up keep the acos argument
  // at 0.75 or more.
  const double step = 2 * std::acos(1 - kSagitta / radius) * 180 / kPi;
  auto at = [&](double degrees) {
    const double t = degrees * kPi / 180;
    return computedPoint(cx + radius * std::cos(t), cy + radius * std::sin(t));
  };
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    const double gap = angles[i + 1] - angles[i];
    const int pieces = std::max(1, static_cast<int>(std::ceil(gap / step)));
    Point2 from = at(angles[i]);
    for (int k = 1; k <= pieces; ++k) {
      const Point2 to = at(angles[i] + gap * k / pieces);
      line(LineShape{from, to});
      from = to;
    }
  }
}

bool small(double radius) { return radius >= kLargestDotRadius && radius < kSmallestConverterRadius; }

}  // namespace

bool chordsOfSmallCurve(const Shape& shape, const std::function<void(LineShape&&)>& line) {
  if (const auto* circle = std::get_if<CircleShape>(&shape)) {
    if (!small(circle->radius.value)) return false;
    chords(circle->centre.x.value, circle->centre.y.value, circle->radius.value, 0, 360, line);
    return true;
  }
  if (const auto* arc = std::get_if<ArcShape>(&shape)) {
    if (!small(arc->radius.value)) return false;
    const double start = normalisedDegrees(arc->startDegrees.value);
    double sweep = normalisedDegrees(arc->endDegrees.value) - start;
    // Ends of 350 and 10 give -340, hence 20; equal ends give a whole turn.
    if (sweep <= 0) sweep += 360;  // counter-clockwise from start to end, as the converter turns
    chords(arc->centre.x.value, arc->centre.y.value, arc->radius.value, start, sweep, line);
    return true;
  }
  return false;
}

}  // namespace quilmar::prep
