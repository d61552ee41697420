/*
 * Builds plane maps and conic arcs and turns the arcs into points. Entity planes reach the world
 * through axesOf, which both object-to-world functions share, so a point and a whole map agree.
 * Arcs from angles or bulges become a Conic in centre, u, v form, which any affine map carries
 * over without touching its parameter range. flattenConic then samples that range, so arcs can be
 * mapped first and flattened at the final scale.
 */
#include "prep/geometry.h"

#include <algorithm>
#include <cmath>

namespace quilmar::prep {
namespace {

constexpr double kArbitraryAxisBound = 1.0 / 64.0;
constexpr double kCircularRelative = 1e-9;
constexpr int kMostSegments = 4096;
constexpr int kFewestSegmentsPerTurn = 8;

Vec3 crossed(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 unit(Vec3 a) {
  const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  // A zero (or NaN) length gives the z axis, so a zero extrusion ends up with the default axes
  // instead of a division by zero.
  if (!(n > 0)) return {0, 0, 1};
  return {a.x / n, a.y / n, a.z / n};
}

void axesOf(Vec3 extrusion, Vec3& ax, Vec3& ay, Vec3& n) {
  n = unit(extrusion);
  const Vec3 worldY{0, 1, 0};
  const Vec3 worldZ{0, 0, 1};
  // Near the world z axis the product with worldZ would almost vanish, so worldY takes its place.
  // For (0, 0, -1) this gives ax = (-1, 0, 0) and ay = (0, 1, 0): the drawing is mirrored in x.
  ax = unit(std::abs(n.x) < kArbitraryAxisBound && std::abs(n.y) < kArbitraryAxisBound
                ? crossed(worldY, n)
                : crossed(worldZ, n));
  ay = unit(crossed(n, ax));
}

}  // namespace

double length(Vec2 a) { return std::hypot(a.x, a.y); }
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// The inner shift goes through this map's linear part before e and f are added. Translation by (5,
// 0) after scaling by 2 takes (1, 1) to (7, 2).
Affine Affine::after(const Affine& in) const {
  return {a * in.a + c * in.b, b * in.a + d * in.b, a * in.c + c * in.d,
          b * in.c + d * in.d, a * in.e + c * in.f + e, b * in.e + d * in.f + f};
}

Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

Affine rotationDegrees(double degrees) {
  const double turned = normalisedDegrees(degrees);
  // Exact quarter turns, so that a block turned by 90 degrees keeps whole coordinates.
  if (turned == 0) return {};
  if (turned == 90) return {0, 1, -1, 0, 0, 0};
  if (turned == 180) return {-1, 0, 0, -1, 0, 0};
  if (turned == 270) return {0, -1, 1, 0, 0, 0};
  const double r = turned * kPi / 180;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

bool isDefaultExtrusion(Vec3 extrusion) {
  return extrusion.x == 0 && extrusion.y == 0 && extrusion.z > 0;
}

Affine objectToWorld(Vec3 extrusion, double elevation) {
  if (isDefaultExtrusion(extrusion)) return {};
  Vec3 ax, ay, n;
  axesOf(extrusion, ax, ay, n);
  return {ax.x, ax.y, ay.x, ay.y, elevation * n.x, elevation * n.y};
}

Vec2 objectPointToWorld(Vec3 extrusion, Vec3 p) {
  if (isDefaultExtrusion(extrusion)) return {p.x, p.y};
  Vec3 ax, ay, n;
  axesOf(extrusion, ax, ay, n);
  return {p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y};
}

Vec2 Conic::at(double t) const {
  return centre + std::cos(t) * u + std::sin(t) * v;
}

// The slack absorbs rounding from converting degrees to radians.
bool Conic::isFull() const { return t1 - t0 >= kTwoPi - 1e-12; }

Conic Conic::mapped(const Affine& m) const {
  return {m.apply(centre), m.linear(u), m.linear(v), t0, t1};
}

bool Conic::isCircular() const {
  const double lu = length(u);
  const double lv = length(v);
  const double scale = std::max(lu, lv);
  // A conic shrunk to a point does not count as circular.
  if (!(scale > 0)) return false;
  return std::abs(lu - lv) <= kCircularRelative * scale &&
         std::abs(dot(u, v)) <= kCircularRelative * scale * scale;
}

double normalisedDegrees(double degrees) {
  double turned = std::fmod(degrees, 360.0);
  if (turned < 0) turned += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
  // range.
  if (turned >= 360.0) turned = 0;
  return turned;
}

Conic circleArc(Vec2 centre, double radius, double startDegrees, double endDegrees) {
  const double start = normalisedDegrees(startDegrees);
  double end = normalisedDegrees(endDegrees);
  // The end must lie beyond the start: 350 to 10 becomes 350 to 370, and equal angles such as 0
  // and 360 become a full turn.
  if (end <= start) end += 360.0;
  return {centre, {radius, 0}, {0, radius}, start * kPi / 180, end * kPi / 180};
}

// Needs distinct ends and a bulge other than 0, since the chord length and the tangent are
// divisors.
Conic bulgeArc(Vec2 from, Vec2 to, double bulge) {
  const double sweep = 4 * std::atan(bulge);
  const Vec2 chord = to - from;
  const double d = length(chord);
  const Vec2 middle = 0.5 * (from + to);
  const Vec2 left{-chord.y / d, chord.x / d};
  // The signed tangent picks the side: past a half turn it changes sign and the centre crosses the
  // chord. From (1, 0) to (0, 1) with bulge 0.4142 the sweep is 90 degrees and the centre (0, 0).
  const Vec2 centre = middle + ((d / 2) / std::tan(sweep / 2)) * left;
  const double radius = length(from - centre);
  // A clockwise arc is the counter-clockwise one from its other end, so its points come out from
  // `to` to `from`.
  const Vec2 first = sweep > 0 ? from : to;
  const double t0 = std::atan2(first.y - centre.y, first.x - centre.x);
  return {centre, {radius, 0}, {0, radius}, t0, t0 + std::abs(sweep)};
}

std::vector<Vec2> flattenConic(const Conic& conic, double tolerance) {
  const double sweep = conic.t1 - conic.t0;
  const double size = std::max(length(conic.u), length(conic.v));
  int segments = kFewestSegmentsPerTurn;
  if (size > tolerance && tolerance > 0) {
    // A chord over angle s strays from a circle by size * (1 - cos(s / 2)); this solves that for
    // s. Size 1 and tolerance 0.01 give 23 segments a turn, so 12 for a half circle.
    const double step = 2 * std::acos(1 - tolerance / size);
    segments = static_cast<int>(std::ceil(kTwoPi / step));
  }
  // The upper bound wins over the tolerance on very large arcs.
  segments = std::clamp(segments, kFewestSegmentsPerTurn, kMostSegments);
  const int count = std::max(1, static_cast<int>(std::ceil(segments * sweep / kTwoPi)));
  std::vector<Vec2> points;
  points.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) points.push_back(conic.at(conic.t0 + sweep * i / count));
  return points;
}

}  // namespace quilmar::prep
