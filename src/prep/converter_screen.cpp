#include "prep/converter_screen.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_set>

#include "prep/geometry.h"

namespace quilmar::prep {
namespace {

// The single nearest to 0.843; the product with a drawing value is formed in extended
// precision, as the converter forms it.
constexpr long double kVerticalScale = 0.842999994754791259765625L;
// The seed must keep this far from every edge, so that the drawn outline cannot cover it.
constexpr double kSeedMargin = 1.5;

Vec2 pixelOf(const Point2& p) {
  return {static_cast<double>(pixelColumn(p.x.value)), static_cast<double>(pixelRow(p.y.value))};
}

// What a statement draws on the screen: its kind, its whole pixel values, and a text's bytes.
struct StatementKey {
  static constexpr std::size_t kMostValues = 5;
  char kind = 0;  // 0: never repeated (a SOLID)
  std::array<long long, kMostValues> values{};
  std::string bytes;

  bool operator==(const StatementKey&) const = default;
};

struct StatementKeyHash {
  std::size_t operator()(const StatementKey& key) const {
    // The boost-style combination: every value moves every bit of the hash.
    constexpr std::size_t kMix = 0x9e3779b97f4a7c15ULL;
    std::size_t h = std::hash<char>{}(key.kind);
    auto mix = [&h](std::size_t v) { h ^= v + kMix + (h << 6) + (h >> 2); };
    for (long long v : key.values) mix(std::hash<long long>{}(v));
    if (!key.bytes.empty()) mix(std::hash<std::string>{}(key.bytes));
    return h;
  }
};

struct KeyOf {
  StatementKey operator()(const LineShape& s) const {
    StatementKey key{'L', {pixelColumn(s.from.x.value), pixelRow(s.from.y.value),
                           pixelColumn(s.to.x.value), pixelRow(s.to.y.value), 0}, {}};
    auto& a = key.values;
    if (a[2] < a[0] || (a[2] == a[0] && a[3] < a[1])) {
      std::swap(a[0], a[2]);
      std::swap(a[1], a[3]);
    }
    return key;
  }
  StatementKey operator()(const CircleShape& s) const {
    return {'C', {pixelColumn(s.centre.x.value), pixelRow(s.centre.y.value),
                  pixelColumn(s.radius.value), 0, 0}, {}};
  }
  StatementKey operator()(const ArcShape& s) const {
    return {'A', {pixelColumn(s.centre.x.value), pixelRow(s.centre.y.value),
                  pixelColumn(s.radius.value), pixelColumn(s.startDegrees.value),
                  pixelColumn(s.endDegrees.value)}, {}};
  }
  StatementKey operator()(const TextShape& s) const {
    return {'T', {pixelColumn(s.at.x.value), pixelRow(s.at.y.value, kTextBaseline), 0, 0, 0},
            s.bytes};
  }
  StatementKey operator()(const SolidShape&) const { return {}; }
  StatementKey operator()(const PointShape& s) const {
    return {'P', {pixelColumn(s.at.x.value), pixelRow(s.at.y.value), 0, 0, 0}, {}};
  }
};

}  // namespace

long long pixelColumn(double x) {
  return static_cast<long long>(std::floor(static_cast<double>(static_cast<float>(x))));
}

long long pixelRow(double y, int base) {
  return base - static_cast<long long>(std::floor(kVerticalScale * static_cast<long double>(y)));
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
  if (outlined > 0) report.kinds["SOLID"].skipped[kOutlinedSolid] += outlined;
  shapes = std::move(out);
}

void dropRepeatedStatements(std::vector<Shape>& shapes, Report& report) {
  RepeatedStatements drawn;
  std::vector<Shape> out;
  out.reserve(shapes.size());
  for (Shape& shape : shapes)
    if (!drawn.repeated(shape, report)) out.push_back(std::move(shape));
  shapes = std::move(out);
}

struct RepeatedStatements::Drawn {
  std::unordered_set<StatementKey, StatementKeyHash> keys;
};

RepeatedStatements::RepeatedStatements() : drawn_(std::make_unique<Drawn>()) {}
RepeatedStatements::~RepeatedStatements() = default;

bool RepeatedStatements::repeated(const Shape& shape, Report& report) {
  StatementKey key = std::visit(KeyOf{}, shape);
  if (key.kind == 0 || drawn_->keys.insert(std::move(key)).second) return false;
  ++report.repeatedOnScreen;
  return true;
}

}  // namespace quilmar::prep
