/*
 * Turns NURBS curves and rows of fit points into polylines by halving parameter ranges until the
 * chords lie close to the curve. A NurbsCurve has to go through repaired first, because evaluate
 * and flattenNurbs index its knots, points and weights unchecked. Both flattening functions push
 * the first point themselves and let subdivide append the rest, piece by piece.
 */
#include "prep/nurbs.h"

#include <algorithm>
#include <cmath>

namespace quilmar::prep {
namespace {

constexpr int kFewestHalvings = 1;
constexpr int kMostHalvings = 12;
// Once the output holds this many points halving stops, but each pending piece still adds its end
// point, so the total can pass this number.
constexpr std::size_t kMostPoints = 200000;

// Measures to the endless line through a and b, not to the segment; where the two coincide, as on
// a closed loop, the distance to a stands in.
double distanceToChord(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double l = length(ab);
  if (!(l > 0)) return length(p - a);
  return std::abs(cross(ab, p - a)) / l;
}

// Appends pb but not pa, which the caller has already written; the left half goes first, so the
// points come in parameter order.
template <typename Curve>
void subdivide(const Curve& curve, double ta, Vec2 pa, double tb, Vec2 pb, int depth,
               double tolerance, std::vector<Vec2>& out) {
  const double tm = 0.5 * (ta + tb);
  const Vec2 pm = curve(tm);
  // The quarter point catches an S shape that crosses its chord in the middle, where the midpoint
  // alone would measure 0.
  const bool flatEnough = distanceToChord(pm, pa, pb) <= tolerance &&
                          distanceToChord(curve(0.5 * (ta + tm)), pa, pb) <= 2 * tolerance;
  // Depth 0 is halved even when it looks flat, unless the output is full; depth 12 bounds one
  // piece to 4096 chords.
  if (depth >= kMostHalvings || out.size() >= kMostPoints ||
      (depth >= kFewestHalvings && flatEnough)) {
    out.push_back(pb);
    return;
  }
  subdivide(curve, ta, pa, tm, pm, depth + 1, tolerance, out);
  subdivide(curve, tm, pm, tb, pb, depth + 1, tolerance, out);
}

Vec2 bezier(const Vec2 p[4], double t) {
  const double s = 1 - t;
  return s * s * s * p[0] + 3 * s * s * t * p[1] + 3 * s * t * t * p[2] + t * t * t * p[3];
}

}  // namespace

bool repaired(NurbsCurve& curve) {
  const auto count = static_cast<int>(curve.points.size());
  if (count < 2) return false;
  curve.degree = std::clamp(curve.degree, 1, count - 1);
  const auto knotCount = static_cast<std::size_t>(count + curve.degree + 1);
  bool knotsFit = curve.knots.size() == knotCount;
  for (std::size_t i = 1; knotsFit && i < curve.knots.size(); ++i)
    knotsFit = std::isfinite(curve.knots[i]) && curve.knots[i] >= curve.knots[i - 1];
  // The domain runs from knot[degree] to knot[count]; if it were empty, flattening would give a
  // single point.
  if (knotsFit)
    knotsFit = curve.knots[static_cast<std::size_t>(count)] >
               curve.knots[static_cast<std::size_t>(curve.degree)];
  if (!knotsFit) {
    curve.knots.assign(knotCount, 0);
    const int inner = count - curve.degree;
    for (std::size_t i = 0; i < knotCount; ++i) {
      const int k = static_cast<int>(i) - curve.degree;
      // With 4 points and degree 2, k runs from -2 to 4 and inner is 2, giving 0, 0, 0, 0.5, 1, 1,
      // 1.
      curve.knots[i] = static_cast<double>(std::clamp(k, 0, inner)) / inner;
    }
  }
  bool weightsFit = curve.weights.size() == curve.points.size();
  for (std::size_t i = 0; weightsFit && i < curve.weights.size(); ++i)
    weightsFit = curve.weights[i] > 0 && std::isfinite(curve.weights[i]);
  // One bad weight resets them all; evaluate divides by a blend of the weights, which stays above
  // zero while they are positive.
  if (!weightsFit) curve.weights.assign(curve.points.size(), 1.0);
  return true;
}

Vec2 evaluate(const NurbsCurve& curve, double t) {
  const int p = curve.degree;
  const auto n = static_cast<int>(curve.points.size());
  const auto& k = curve.knots;
  auto knot = [&k](int i) { return k[static_cast<std::size_t>(i)]; };
  t = std::clamp(t, knot(p), knot(n));
  // The last span p..n-1 whose first knot is at or before t; the knots never decrease.
  const auto first = k.begin() + p + 1;
  const auto last = k.begin() + n;
  // With knots 0, 0, 0, 0.5, 1, 1, 1 and p = 2, t = 0.25 gives span 2; t = 1 gives span 3, since
  // the search stops before knot n.
  const int span = first < last ? static_cast<int>(std::upper_bound(first, last, t) - k.begin()) - 1 : p;
  // de Boor on homogeneous points (x w, y w, w).
  struct H { double x, y, w; };
  std::vector<H> d(static_cast<std::size_t>(p + 1));
  for (int j = 0; j <= p; ++j) {
    const auto i = static_cast<std::size_t>(j + span - p);
    const double w = curve.weights[i];
    d[static_cast<std::size_t>(j)] = {curve.points[i].x * w, curve.points[i].y * w, w};
  }
  for (int r = 1; r <= p; ++r) {
    // Runs downwards because d[j - 1] must still hold the previous round's value.
    for (int j = p; j >= r; --j) {
      const double left = knot(j + span - p);
      const double right = knot(j + 1 + span - r);
      // Repeated knots at the domain's end can leave left equal to right; 0 avoids the division by
      // zero.
      const double alpha = right > left ? (t - left) / (right - left) : 0;
      H& here = d[static_cast<std::size_t>(j)];
      const H& before = d[static_cast<std::size_t>(j - 1)];
      here = {(1 - alpha) * before.x + alpha * here.x, (1 - alpha) * before.y + alpha * here.y,
              (1 - alpha) * before.w + alpha * here.w};
    }
  }
  const H& result = d[static_cast<std::size_t>(p)];
  return {result.x / result.w, result.y / result.w};
}

std::vector<Vec2> flattenNurbs(const NurbsCurve& curve, double tolerance) {
  const int p = curve.degree;
  const auto n = static_cast<int>(curve.points.size());
  auto point = [&curve](double t) { return evaluate(curve, t); };
  std::vector<Vec2> out;
  double start = curve.knots[static_cast<std::size_t>(p)];
  out.push_back(point(start));
  for (int i = p + 1; i <= n; ++i) {
    const double end = curve.knots[static_cast<std::size_t>(i)];
    // Repeated knots enclose no part of the curve. Flattening each remaining span separately makes
    // every distinct knot in the domain a vertex, so a corner there is kept.
    if (end <= start) continue;
    subdivide(point, start, out.back(), end, point(end), 0, tolerance, out);
    start = end;
  }
  return out;
}

std::vector<Vec2> throughFitPoints(const std::vector<Vec2>& fit, std::optional<Vec2> startTangent,
                                   std::optional<Vec2> endTangent, double tolerance) {
  std::vector<Vec2> out;
  if (fit.empty()) return out;
  out.push_back(fit.front());
  const std::size_t last = fit.size() - 1;
  auto direction = [](Vec2 v) {
    const double l = length(v);
    return l > 0 ? (1 / l) * v : Vec2{};
  };
  // The unit tangent at each fit point: along the neighbours' chord inside, given or along the
  // end chord at the ends.
  auto tangentAt = [&](std::size_t i) {
    if (i == 0) return direction(startTangent ? *startTangent : fit[1] - fit[0]);
    if (i == last) return direction(endTangent ? *endTangent : fit[last] - fit[last - 1]);
    return direction(fit[i + 1] - fit[i - 1]);
  };
  for (std::size_t i = 0; i < last; ++i) {
    // In Bezier form the inner control points lie a third of the tangent length from the ends: a
    // chord of 6 puts them 2 away. Repeated fit points have no chord and are skipped.
    const double chord = length(fit[i + 1] - fit[i]);
    if (!(chord > 0)) continue;
    // A cubic Hermite piece whose end tangents are as long as its chord.
    const Vec2 piece[4] = {fit[i], fit[i] + (chord / 3) * tangentAt(i),
                           fit[i + 1] - (chord / 3) * tangentAt(i + 1), fit[i + 1]};
    auto point = [&piece](double t) { return bezier(piece, t); };
    subdivide(point, 0, fit[i], 1, fit[i + 1], 0, tolerance, out);
  }
  return out;
}

}  // namespace quilmar::prep
