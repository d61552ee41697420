/*
 * Grows a box from the outermost points of one shape after another, then turns that box into a
 * single scale and an offset that rewrite the shapes in place. Both passes visit the shape
 * variant, one reading it and one changing it. The box has to be complete before the first shape
 * is moved, because the scale and the offset depend on all of them.
 */
#include "prep/extents.h"

#include <algorithm>
#include <cmath>

#include "prep/geometry.h"

namespace quilmar::prep {
namespace {

struct Growing {
  Extents box;
  void add(double x, double y) {
    // The first point sets all four sides; the zeros of an empty box would otherwise pull 0,0 into
    // the extents.
    if (box.empty) {
      box = {false, x, y, x, y};
      return;
    }
    box.minX = std::min(box.minX, x);
    box.minY = std::min(box.minY, y);
    box.maxX = std::max(box.maxX, x);
    box.maxY = std::max(box.maxY, y);
  }
  void add(const Point2& p) { add(p.x.value, p.y.value); }
};

// Whether the counter-clockwise sweep from start to end (degrees) passes the angle.
bool sweeps(double start, double end, double angle) {
  // Both angles are measured from the start, so a sweep across 0 needs no special case: from 350
  // to 10 the span is 20, and 0 lies 10 along it (passed), 90 lies 100 along it (not passed). A
  // span of 0 counts as the full circle.
  const double span = normalisedDegrees(end - start);
  const double to = normalisedDegrees(angle - start);
  return span == 0 || to <= span;
}

struct Extend {
  Growing& g;
  void operator()(const LineShape& s) const { g.add(s.from); g.add(s.to); }
  void operator()(const CircleShape& s) const {
    const double r = std::abs(s.radius.value);
    g.add(s.centre.x.value - r, s.centre.y.value - r);
    g.add(s.centre.x.value + r, s.centre.y.value + r);
  }
  void operator()(const ArcShape& s) const {
    const double r = std::abs(s.radius.value);
    const double cx = s.centre.x.value, cy = s.centre.y.value;
    const double start = s.startDegrees.value, end = s.endDegrees.value;
    for (double angle : {start, end}) {
      const double t = angle * kPi / 180;
      g.add(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    // An arc reaches beyond its two ends only where it passes an axis direction. With radius 10
    // from 350 to 10 degrees the ends reach x = 9.85, and passing 0 extends the box to 10.
    if (sweeps(start, end, 0)) g.add(cx + r, cy);
    if (sweeps(start, end, 90)) g.add(cx, cy + r);
    if (sweeps(start, end, 180)) g.add(cx - r, cy);
    if (sweeps(start, end, 270)) g.add(cx, cy - r);
  }
  // Only the insertion point counts, not the room the letters take.
  void operator()(const TextShape& s) const { g.add(s.at); }
  void operator()(const SolidShape& s) const { g.add(s.a); g.add(s.b); g.add(s.c); }
  void operator()(const PointShape& s) const { g.add(s.at); }
};

struct Move {
  double scale, dx, dy;
  void point(Point2& p) const {
    p = computedPoint((p.x.value - dx) * scale, (p.y.value - dy) * scale);
  }
  void operator()(LineShape& s) const { point(s.from); point(s.to); }
  void operator()(CircleShape& s) const { point(s.centre); s.radius = computed(s.radius.value * scale); }
  void operator()(ArcShape& s) const {
    point(s.centre);
    s.radius = computed(s.radius.value * scale);
    // A uniform scale and a move leave angles as they are; they are only rewrapped as computed
    // values, like the rest of the shape.
    s.startDegrees = computed(s.startDegrees.value);
    s.endDegrees = computed(s.endDegrees.value);
  }
  void operator()(TextShape& s) const { point(s.at); }
  void operator()(SolidShape& s) const { point(s.a); point(s.b); point(s.c); }
  void operator()(PointShape& s) const { point(s.at); }
};

}  // namespace

Extents extentsOf(const std::vector<Shape>& shapes) {
  GrowingExtents g;
  for (const Shape& shape : shapes) g.add(shape);
  return g.box();
}

void GrowingExtents::add(const Shape& shape) {
  Growing g{box_};
  std::visit(Extend{g}, shape);
  box_ = g.box;
}

void GrowingExtents::add(const Extents& later) {
  if (later.empty) return;
  if (box_.empty) {
    box_ = later;
    return;
  }
  // The earlier value wins a tie, as one shape at a time (-0 and 0).
  box_.minX = std::min(box_.minX, later.minX);
  box_.minY = std::min(box_.minY, later.minY);
  box_.maxX = std::max(box_.maxX, later.maxX);
  box_.maxY = std::max(box_.maxY, later.maxY);
}

ScreenFit::ScreenFit(const Extents& box) : scale_(fitScale(box)), lowX_(box.minX), lowY_(box.minY) {}

void ScreenFit::apply(Shape& shape) const { std::visit(Move{scale_, lowX_, lowY_}, shape); }

double fitScale(const Extents& box) {
  const double width = box.maxX - box.minX;
  const double height = box.maxY - box.minY;
  double scale = 1;
  // The smaller ratio lets both sides fit: 1278 by 236 gives min(0.5, 1) = 0.5. A side of zero
  // length has no say, and a single point keeps scale 1.
  if (width > 0 && height > 0) scale = std::min(kScreenWidth / width, kScreenHeight / height);
  else if (width > 0) scale = kScreenWidth / width;
  else if (height > 0) scale = kScreenHeight / height;
  // An extent too small for any finite scale to fill the screen is a point: it stays one.
  return std::isfinite(scale) ? scale : 1;
}

ScreenMap fitToScreen(std::vector<Shape>& shapes) {
  const Extents box = extentsOf(shapes);
  if (box.empty) return {};
  const ScreenFit fit(box);
  for (Shape& shape : shapes) fit.apply(shape);
  // The same scale and corner that the shapes were moved by, so the map matches their new places.
  return {fitScale(box), box.minX, box.minY};
}

}  // namespace quilmar::prep
