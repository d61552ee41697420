// The converter's screen as the preparer foresees it: the pixel of every value (x floored; y
// scaled by the single-precision 0.843, floored and turned over against row 199, or 191 for
// text), whether a SOLID's fill stays inside its triangle, and statements that would repeat.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "prep/report.h"
#include "prep/shapes.h"

namespace quilmar::prep {

inline constexpr int kScreenBottom = 199;
inline constexpr int kTextBaseline = 191;

inline constexpr const char* kOutlinedSolid = "too small to fill on the screen, outlined";

// The pixel the converter gives a value, by its own screen mapping (dos_rules/screen_mapping.h,
// in extended arithmetic); kBeyondScreen where the converter would fail with Overflow. The
// Number forms predict from the text written for the value (decimalText), as the converter reads
// it, not from the double held here.
inline constexpr long long kBeyondScreen = std::numeric_limits<long long>::min();
long long pixelColumn(double x);
long long pixelRow(double y, int base = kScreenBottom);
long long pixelColumn(const Number& x);
long long pixelRow(const Number& y, int base = kScreenBottom);

// The converter outlines the triangle and floods from the centre of its pixel corners; for a
// triangle a few pixels across that seed lands on or beyond the outline, and the flood covers
// the screen.
bool fillStaysInside(const SolidShape& solid);

// SOLIDs whose fill would not stay inside become their three outline LINEs; counted in the
// report under SOLID.
void outlineUnsafeSolids(std::vector<Shape>& shapes, Report& report);

// The same for one shape: calls `take` with it, or with its three outline LINEs.
template <typename Take>
void outlineIfUnsafe(Shape&& shape, Report& report, Take&& take) {
  const auto* solid = std::get_if<SolidShape>(&shape);
  if (solid == nullptr || fillStaysInside(*solid)) return take(std::move(shape));
  ++report.kinds["SOLID"].skipped[kOutlinedSolid];
  const SolidShape s = *solid;
  take(Shape{LineShape{s.a, s.b}});
  take(Shape{LineShape{s.b, s.c}});
  take(Shape{LineShape{s.c, s.a}});
}

// Leaves out every LINE, CIRCLE, ARC, TEXT and POINT whose statement would draw exactly what an
// earlier one drew (a line counts the same in both directions); SOLIDs stay, since their fills
// follow the order. Counted in the report.
void dropRepeatedStatements(std::vector<Shape>& shapes, Report& report);

// What dropRepeatedStatements keeps, a shape at a time: the pixels of every statement met.
class RepeatedStatements {
 public:
  RepeatedStatements();
  ~RepeatedStatements();
  // True when the shape draws what an earlier one drew (it is then counted).
  bool repeated(const Shape& shape, Report& report);
  // Forgets every statement met but these (the ones still held).
  void keepOnly(const std::vector<Shape>& shapes);

 private:
  struct Drawn;
  std::unique_ptr<Drawn> drawn_;
};

}  // namespace quilmar::prep
