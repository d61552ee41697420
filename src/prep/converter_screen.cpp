#include "prep/converter_screen.h"

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>

#include "dos_rules/run_failure.h"
#include "dos_rules/screen_mapping.h"
#include "prep/geometry.h"
#include "prep/number_format.h"

namespace quilmar::prep {
namespace {

// The seed must keep this far from every edge, so that the drawn outline cannot cover it.
constexpr double kSeedMargin = 1.5;

// The value the converter reads: that of the text written for it, not the double held here.
double writtenValue(const Number& number) {
  const std::string text = decimalText(number);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

Vec2 pixelOf(const Point2& p) {
  return {static_cast<double>(pixelColumn(p.x)), static_cast<double>(pixelRow(p.y))};
}

struct StatementKey {
  std::string operator()(const LineShape& s) const {
    long long a[4] = {pixelColumn(s.from.x), pixelRow(s.from.y),
                      pixelColumn(s.to.x), pixelRow(s.to.y)};
    if (a[2] < a[0] || (a[2] == a[0] && a[3] < a[1])) {
      std::swap(a[0], a[2]);
      std::swap(a[1], a[3]);
    }
    return "L" + join(a, 4);
  }
  std::string operator()(const CircleShape& s) const {
    long long a[3] = {pixelColumn(s.centre.x), pixelRow(s.centre.y),
                      pixelColumn(s.radius)};
    return "C" + join(a, 3);
  }
  std::string operator()(const ArcShape& s) const {
    long long a[5] = {pixelColumn(s.centre.x), pixelRow(s.centre.y),
                      pixelColumn(s.radius), pixelColumn(s.startDegrees),
                      pixelColumn(s.endDegrees)};
    return "A" + join(a, 5);
  }
  std::string operator()(const TextShape& s) const {
    long long a[2] = {pixelColumn(s.at.x), pixelRow(s.at.y, kTextBaseline)};
    return "T" + join(a, 2) + s.bytes;
  }
  std::string operator()(const SolidShape&) const { return {}; }
  std::string operator()(const PointShape& s) const {
    long long a[2] = {pixelColumn(s.at.x), pixelRow(s.at.y)};
    return "P" + join(a, 2);
  }
  static std::string join(const long long* values, int count) {
    std::string key;
    for (int i = 0; i < count; ++i) key += std::to_string(values[i]) + ",";
    return key;
  }
};

}  // namespace

long long pixelColumn(const Number& x) {
  try {
    return static_cast<long long>(screenColumn(writtenValue(x), PlainNarrowing{}));
  } catch (const RunFailure&) {
    return kBeyondScreen;
  }
}

long long pixelRow(const Number& y, int base) {
  try {
    return static_cast<long long>(
        screenRow(writtenValue(y), static_cast<float>(base), kVerticalScale, PlainNarrowing{}));
  } catch (const RunFailure&) {
    return kBeyondScreen;
  }
}

bool fillStaysInside(const SolidShape& solid) {
  const Vec2 a = pixelOf(solid.a), b = pixelOf(solid.b), c = pixelOf(solid.c);
  const Vec2 seed{std::floor((a.x + b.x + c.x) / 3), std::floor((a.y + b.y + c.y) / 3)};
  const double area = cross(b - a, c - a);
  if (area == 0) return true;  // three corners on one line: the converter does not fill
  const Vec2 corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const Vec2 from = corners[i];
    const Vec2 to = corners[(i + 1) % 3];
    // Distance of the seed from the edge, positive on the triangle's side.
    const double inside = cross(to - from, seed - from) / length(to - from) * (area > 0 ? 1 : -1);
    if (inside < kSeedMargin) return false;
  }
  return true;
}

void outlineUnsafeSolids(std::vector<Shape>& shapes, Report& report) {
  std::vector<Shape> out;
  out.reserve(shapes.size());
  std::size_t outlined = 0;
  for (Shape& shape : shapes) {
    const auto* solid = std::get_if<SolidShape>(&shape);
    if (solid == nullptr || fillStaysInside(*solid)) {
      out.push_back(std::move(shape));
      continue;
    }
    ++outlined;
    out.push_back(LineShape{solid->a, solid->b});
    out.push_back(LineShape{solid->b, solid->c});
    out.push_back(LineShape{solid->c, solid->a});
  }
  if (outlined > 0) report.kinds["SOLID"].skipped["too small to fill on the screen, outlined"] += outlined;
  shapes = std::move(out);
}

void dropRepeatedStatements(std::vector<Shape>& shapes, Report& report) {
  std::unordered_set<std::string> drawn;
  std::vector<Shape> out;
  out.reserve(shapes.size());
  std::size_t repeated = 0;
  for (Shape& shape : shapes) {
    std::string key = std::visit(StatementKey{}, shape);
    if (!key.empty() && !drawn.insert(std::move(key)).second) {
      ++repeated;
      continue;
    }
    out.push_back(std::move(shape));
  }
  if (repeated > 0) report.repeatedOnScreen = repeated;
  shapes = std::move(out);
}

}  // namespace quilmar::prep
