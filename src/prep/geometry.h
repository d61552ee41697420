// Plane geometry for the preparer: 2-D affine maps, the object coordinate system, bulges, and
// conic arcs (circle and ellipse pieces) with their flattening.
#pragma once

#include <vector>

namespace quilmar::prep {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

struct Vec2 {
  double x = 0;
  double y = 0;
};
struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.y}; }
double length(Vec2 a);
double cross(Vec2 a, Vec2 b);
double dot(Vec2 a, Vec2 b);

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Vec2 linear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  double determinant() const { return a * d - b * c; }
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  // The map that applies `inner` first, then this one.
  Affine after(const Affine& inner) const;
};

Affine translation(double x, double y);
Affine rotationDegrees(double degrees);
Affine scaling(double sx, double sy);

// The object coordinate system of an extrusion direction (the arbitrary-axis algorithm),
// projected onto the world's x-y plane; `elevation` is the OCS z of the entity's plane.
Affine objectToWorld(Vec3 extrusion, double elevation = 0);
bool isDefaultExtrusion(Vec3 extrusion);
// A point in object coordinates, all three, to the world's x and y.
Vec2 objectPointToWorld(Vec3 extrusion, Vec3 point);

// centre + u cos t + v sin t for t from t0 to t1 (t0 < t1, radians).
struct Conic {
  Vec2 centre;
  Vec2 u;
  Vec2 v;
  double t0 = 0;
  double t1 = kTwoPi;

  Vec2 at(double t) const;
  bool isFull() const;
  Conic mapped(const Affine& m) const;
  // A circle piece: |u| = |v| and u perpendicular to v, to a relative 1e-9.
  bool isCircular() const;
};

// A circle piece of a centre and radius, angles in degrees (counter-clockwise).
Conic circleArc(Vec2 centre, double radius, double startDegrees, double endDegrees);
// The arc of a polyline segment with a bulge (tan of a quarter of its sweep; negative turns
// clockwise), as a counter-clockwise conic.
Conic bulgeArc(Vec2 from, Vec2 to, double bulge);

// Points along the conic whose chords stay within `tolerance` of it; the first and last are
// its ends.
std::vector<Vec2> flattenConic(const Conic& conic, double tolerance);

// An angle in degrees brought into [0, 360).
double normalisedDegrees(double degrees);

}  // namespace quilmar::prep
