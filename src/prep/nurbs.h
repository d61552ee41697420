// Splines: a NURBS curve evaluated by de Boor's algorithm (with weights) and flattened within a
// chord tolerance; splines given only by fit points are drawn through them.
#pragma once

#include <optional>
#include <vector>

#include "prep/geometry.h"

namespace quilmar::prep {

struct NurbsCurve {
  int degree = 3;
  std::vector<double> knots;   // control points + degree + 1 of them, not decreasing
  std::vector<Vec2> points;    // control points
  std::vector<double> weights; // one per control point (all 1 for a plain B-spline)
};

// Brings a curve as a drawing gives it into a shape the evaluation takes: degree at least 1 and
// below the number of control points, a clamped uniform knot vector where the given one does not
// fit, weights of 1 where they are missing or not positive. False when nothing can be drawn.
bool repaired(NurbsCurve& curve);

// The point at parameter t, clamped to the curve's domain.
Vec2 evaluate(const NurbsCurve& curve, double t);

std::vector<Vec2> flattenNurbs(const NurbsCurve& curve, double tolerance);

// A smooth curve through every fit point (cubic Hermite pieces, tangents along the neighbours),
// with the given end tangents where the drawing has them.
std::vector<Vec2> throughFitPoints(const std::vector<Vec2>& fit, std::optional<Vec2> startTangent,
                                   std::optional<Vec2> endTangent, double tolerance);

}  // namespace quilmar::prep
