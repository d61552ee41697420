/*
 * Weighs shapes in two ways and drops the least visible ones when a drawing is too heavy. The
 * weight is the number of call arguments a shape costs the generated program; the visibility is
 * the length of its line work in pixels. keepWithinBudget compares the total weight with the
 * budget, then removes shapes in order of visibility until the rest fit. It may run several times
 * with one report, whose left-out counts and length add up across the runs.
 */
#include "prep/statement_budget.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "prep/converter_screen.h"
#include "prep/geometry.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kSolidArguments = 3 * kLineArguments + 3;  // three lines, FloodFill(x,y,15)
constexpr double kTextCellWidth = 8;  // the converter's font: 8 x 8 pixels a byte

struct ArgumentsOf {
  std::size_t operator()(const LineShape&) const { return kLineArguments; }
  std::size_t operator()(const CircleShape&) const { return 3; }
  std::size_t operator()(const ArcShape&) const { return 5; }
  std::size_t operator()(const TextShape&) const { return 3; }
  std::size_t operator()(const SolidShape&) const { return kSolidArguments; }
  std::size_t operator()(const PointShape&) const { return 3; }  // PutPixel(x,y,15)
};

// Where a point lands, in pixels; rows are 0.843 of a unit, as the converter draws them.
Vec2 onScreen(const Point2& p) {
  return {static_cast<double>(pixelColumn(p.x.value)), static_cast<double>(pixelRow(p.y.value))};
}

// The longer of the column and row distances, plus one for the first pixel: (10,5) to (13,9) gives
// 5, and two ends on one pixel give 1.
double pixelsBetween(const Point2& from, const Point2& to) {
  const Vec2 d = onScreen(to) - onScreen(from);
  return std::max(std::abs(d.x), std::abs(d.y)) + 1;
}

struct LengthOf {
  double operator()(const LineShape& s) const { return pixelsBetween(s.from, s.to); }
  double operator()(const CircleShape& s) const { return kTwoPi * std::abs(s.radius.value) + 1; }
  double operator()(const ArcShape& s) const {
    // fmod keeps the sign of the difference, so 350 to 10 gives -340 and then 20. Equal ends count
    // as a whole turn, not as nothing.
    double sweep = std::fmod(s.endDegrees.value - s.startDegrees.value, 360.0);
    if (sweep <= 0) sweep += 360;
    return std::abs(s.radius.value) * sweep * kPi / 180 + 1;
  }
  double operator()(const TextShape& s) const {
    return kTextCellWidth * static_cast<double>(s.bytes.size());
  }
  double operator()(const SolidShape& s) const {
    return pixelsBetween(s.a, s.b) + pixelsBetween(s.b, s.c) + pixelsBetween(s.c, s.a);
  }
  double operator()(const PointShape&) const { return 1; }
};

}  // namespace

// Each kind in Shape needs its own overload in the visitor, so a new kind does not compile until
// it has a weight here and a length in LengthOf.
std::size_t compilerArguments(const Shape& shape) {
  return std::visit(ArgumentsOf{}, shape);
}

std::size_t compilerArguments(const std::vector<Shape>& shapes) {
  std::size_t total = 0;
  for (const Shape& shape : shapes) total += compilerArguments(shape);
  return total;
}

std::size_t programStatements(const Shape& shape) {
  constexpr std::size_t kSolidStatements = 4;  // three lines and the fill
  return std::holds_alternative<SolidShape>(shape) ? kSolidStatements : 1;
}

std::size_t programStatements(const std::vector<Shape>& shapes) {
  std::size_t total = 0;
  for (const Shape& shape : shapes) total += programStatements(shape);
  return total;
}

double visibleLength(const Shape& shape) {
  return std::visit(LengthOf{}, shape);
}

void keepWithinBudget(std::vector<Shape>& shapes, std::size_t budget, Report& report) {
  const std::size_t mostArguments = budget * kLineArguments;
  std::size_t arguments = compilerArguments(shapes);
  BudgetReport& cut = report.budget;
  // What earlier parts left out is part of the picture's line work too.
  const double leftOutBefore = cut.leftOutLength;
  if (arguments <= mostArguments) {
    // Nothing is cut in this run, but an earlier one may have cut, and the share must then count
    // the shapes held now: 30 left out before and 90 kept give 0.25.
    if (leftOutBefore > 0) {
      double keptLength = 0;
      for (const Shape& shape : shapes) keptLength += visibleLength(shape);
      cut.share = leftOutBefore / (leftOutBefore + keptLength);
    }
    return;
  }
  std::vector<double> lengths(shapes.size());
  double totalLength = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    totalLength += lengths[i] = visibleLength(shapes[i]);
  std::vector<std::size_t> order(shapes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Ties go to the higher index, so the earlier of two equal shapes survives longer. As no two
  // indices compare equal, the order is fully determined although std::sort is not stable.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return lengths[a] != lengths[b] ? lengths[a] < lengths[b] : a > b;
  });
  // Marked by index, since `order` runs by length while the shapes must keep their drawing order.
  std::vector<bool> leftOut(shapes.size(), false);
  // With a budget of 1 (4 arguments), two points and a longer line weigh 10; the points go first,
  // for 7 and then 4, and the line stays. A budget of 0 leaves out everything.
  for (std::size_t i : order) {
    if (arguments <= mostArguments) break;
    leftOut[i] = true;
    arguments -= compilerArguments(shapes[i]);
    ++cut.leftOut[kindName(shapes[i])];
    cut.leftOutLength += lengths[i];
  }
  cut.budget = budget;
  // Both sides of the share include the earlier runs: 30 left out before, 170 held and 20 cut now
  // give 50 / 200 = 0.25.
  totalLength += leftOutBefore;
  cut.share = totalLength > 0 ? cut.leftOutLength / totalLength : 0;
  leaveOutMarked(shapes, leftOut);
}

}  // namespace quilmar::prep
