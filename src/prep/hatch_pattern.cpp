/*
 * Reads a hatch's line families from its group codes and lays them over its region as drawn
 * pieces. patternPieces works out from the rings' extent which lines of a family can reach the
 * region, clips each one with insideSpans, and hands every stretch to layDashes. Spans and dashes
 * are both measured from the line's own origin along a unit direction, so their numbers are
 * distances and can be compared directly.
 */
#include "prep/hatch_pattern.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilmar::prep {
namespace {

constexpr int kPatternLineCount = 78;
constexpr int kDashCount = 79;
// More repeats of the dashes than this along one stretch draw it as a solid line.
constexpr double kMostPeriods = 4096;

// The dashes of one line laid along [from, to] of it, the pattern starting at 0.
void layDashes(const std::vector<double>& dashes, double from, double to, Vec2 origin, Vec2 along,
               std::vector<Segment2>& pieces) {
  double period = 0;
  for (double dash : dashes) period += std::abs(dash);
  if (dashes.empty() || !(period > 0)) {
    pieces.push_back({origin + from * along, origin + to * along});
    return;
  }
  // A period too short to move along the line (beside its distance from the base point) would
  // never end: the line is drawn whole.
  if ((to - from) / period > kMostPeriods || from + period == from) {
    pieces.push_back({origin + from * along, origin + to * along});
    return;
  }
  // Starts at the last period boundary at or before `from`, so the dashes keep their phase
  // wherever the region begins. Dashes {2, -1} over [4, 8] start at 3 and give 4 to 5 and 6 to 8.
  double at = std::floor(from / period) * period;
  while (at < to) {
    for (double dash : dashes) {
      const double end = at + std::abs(dash);
      if (dash >= 0) {
        const double a = std::max(at, from), b = std::min(end, to);
        // A dot at `from` is kept, while one at `to` is not reached.
        if (a <= b && (dash > 0 || at >= from)) pieces.push_back({origin + a * along, origin + b * along});
      }
      at = end;
      if (at >= to) break;
    }
  }
}

}  // namespace

std::vector<PatternLine> hatchPatternLines(const Entity& hatch) {
  std::vector<PatternLine> lines;
  const std::vector<GroupPair>& pairs = hatch.pairs;
  std::size_t at = 0;
  while (at < pairs.size() && pairs[at].code != kPatternLineCount) ++at;
  if (at == pairs.size()) return lines;
  const double count = numberOf(pairs[at++]);
  // Consumes a pair only if its code is the expected one; a missing value keeps its default and
  // the reading position stays put.
  auto take = [&](int code, double& value) {
    if (at < pairs.size() && pairs[at].code == code) value = numberOf(pairs[at++]);
  };
  // The stated count is only an upper limit: the loop also ends at the first pair that does not
  // open a line with 53.
  for (double i = 0; i < count && at < pairs.size() && pairs[at].code == 53; ++i) {
    PatternLine line;
    take(53, line.angleDegrees);
    take(43, line.base.x);
    take(44, line.base.y);
    take(45, line.offset.x);
    take(46, line.offset.y);
    double dashCount = 0;
    take(kDashCount, dashCount);
    for (double k = 0; k < dashCount && at < pairs.size() && pairs[at].code == 49; ++k)
      line.dashes.push_back(numberOf(pairs[at++]));
    lines.push_back(std::move(line));
  }
  return lines;
}

double lineSpacing(const PatternLine& line) {
  const double r = line.angleDegrees * kPi / 180;
  // Only the part of the offset across the line counts: at angle 0 an offset of (1, 2) gives 2.
  return std::abs(cross({std::cos(r), std::sin(r)}, line.offset));
}

std::optional<std::vector<Segment2>> patternPieces(std::span<const PatternLine> lines,
                                                   std::span<const std::vector<Vec2>> rings,
                                                   std::size_t most) {
  std::vector<Segment2> pieces;
  for (const PatternLine& line : lines) {
    const double r = line.angleDegrees * kPi / 180;
    const Vec2 along{std::cos(r), std::sin(r)};
    const Vec2 across{-along.y, along.x};
    const double step = dot(line.offset, across);  // signed: the family goes this way
    // An offset along the line itself never moves across the region, and the step is a divisor
    // below.
    if (!std::isfinite(step) || std::abs(step) <= 0) continue;
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const std::vector<Vec2>& ring : rings)
      for (const Vec2& p : ring) {
        low = std::min(low, dot(p - line.base, across));
        high = std::max(high, dot(p - line.base, across));
      }
    if (!(high >= low)) continue;
    // A negative step swaps the two quotients, hence min and max. With base y 1, step 2 and a
    // region from y 0 to 6, they are -0.5 and 2.5, so k runs from 0 to 2: lines at 1, 3 and 5.
    const double first = std::ceil(std::min(low / step, high / step));
    const double last = std::floor(std::max(low / step, high / step));
    // Checked before any clipping, so a very dense family costs nothing.
    if (last - first + 1 > static_cast<double>(most)) return std::nullopt;
    for (double k = first; k <= last; ++k) {
      // The whole offset is applied, so its part along the line staggers the dashes from one line
      // to the next.
      const Vec2 origin = line.base + k * line.offset;
      for (const auto& [from, to] : insideSpans(rings, origin, along)) {
        layDashes(line.dashes, from, to, origin, along, pieces);
        if (pieces.size() > most) return std::nullopt;
      }
    }
  }
  return pieces;
}

}  // namespace quilmar::prep
