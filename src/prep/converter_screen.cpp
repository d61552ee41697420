#include "prep/converter_screen.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <cstdint>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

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
    StatementKey key{'L', {pixelColumn(s.from.x), pixelRow(s.from.y),
                           pixelColumn(s.to.x), pixelRow(s.to.y), 0}, {}};
    auto& a = key.values;
    if (a[2] < a[0] || (a[2] == a[0] && a[3] < a[1])) {
      std::swap(a[0], a[2]);
      std::swap(a[1], a[3]);
    }
    return key;
  }
  StatementKey operator()(const CircleShape& s) const {
    return {'C', {pixelColumn(s.centre.x), pixelRow(s.centre.y),
                  pixelColumn(s.radius), 0, 0}, {}};
  }
  StatementKey operator()(const ArcShape& s) const {
    return {'A', {pixelColumn(s.centre.x), pixelRow(s.centre.y),
                  pixelColumn(s.radius), pixelColumn(s.startDegrees),
                  pixelColumn(s.endDegrees)}, {}};
  }
  StatementKey operator()(const TextShape& s) const {
    return {'T', {pixelColumn(s.at.x), pixelRow(s.at.y, kTextBaseline), 0, 0, 0},
            s.bytes};
  }
  StatementKey operator()(const SolidShape&) const { return {}; }
  StatementKey operator()(const PointShape& s) const {
    return {'P', {pixelColumn(s.at.x), pixelRow(s.at.y), 0, 0, 0}, {}};
  }
};

}  // namespace

long long pixelColumn(double x) {
  try {
    return static_cast<long long>(screenColumn(x, PlainNarrowing{}));
  } catch (const RunFailure&) {
    return kBeyondScreen;
  }
}

long long pixelRow(double y, int base) {
  try {
    return static_cast<long long>(
        screenRow(y, static_cast<float>(base), kVerticalScale, PlainNarrowing{}));
  } catch (const RunFailure&) {
    return kBeyondScreen;
  }
}

namespace {

// How far the value the converter reads may lie from a computed value, per unit of it and at
// least: its text has 10 significant digits and at most 9 decimals, and each rounding moves it
// by at most half its last place. Twice that, for the last bits of the double read back.
constexpr double kWrittenDrift = 1e-9;

// Below this the floors and what is made of them are exact in single precision.
constexpr double kSettledInDouble = 1 << 22;
// The relative error of a double product (2^-53), with room.
constexpr double kProductSlack = 0x1p-50;
// Half a single's unit in the last place is 2^-24 of the value; with room.
constexpr double kSingleSlack = 0x1p-23;

// The whole part every value from `low` to `high` has, even moved by `slack`; none where they
// do not share one.
std::optional<long long> sharedWholePart(double low, double high, double slack) {
  const double whole = std::floor(low - slack);
  if (whole != std::floor(high + slack)) return std::nullopt;
  return static_cast<long long>(whole);
}

// The pixel of a value, without writing its text where that cannot matter: neither mapping
// turns back as the value grows, so when both ends of the drift land on one pixel, the value
// written lands there too. `settle` finds that pixel in double arithmetic where the roundings
// of the converter's own (to single, the product in extended) cannot move it; `map` by them.
template <typename Map, typename Settle>
long long pixelOfWritten(const Number& number, Map&& map, Settle&& settle) {
  const double value = number.value;
  if (number.text.empty() && std::isfinite(value)) {
    const double drift = kWrittenDrift * (std::abs(value) + 1);
    const double low = value - drift, high = value + drift;
    if (std::abs(value) < kSettledInDouble)
      if (const std::optional<long long> pixel = settle(low, high)) return *pixel;
    const long long lowPixel = map(low);
    if (lowPixel != kBeyondScreen && lowPixel == map(high)) return lowPixel;
  }
  return map(writtenValue(number));
}

}  // namespace

long long pixelColumn(const Number& x) {
  return pixelOfWritten(
      x, [](double value) { return pixelColumn(value); },
      [](double low, double high) {
        return sharedWholePart(low, high, std::max(std::abs(low), std::abs(high)) * kSingleSlack);
      });
}
long long pixelRow(const Number& y, int base) {
  return pixelOfWritten(
      y, [base](double value) { return pixelRow(value, base); },
      [base](double low, double high) -> std::optional<long long> {
        const double scale = static_cast<double>(kVerticalScale);
        const double from = scale * low, to = scale * high;
        const auto floored = sharedWholePart(from, to, (std::abs(from) + std::abs(to)) * kProductSlack);
        if (!floored) return std::nullopt;
        return base - *floored;
      });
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

// The keys of statements whose values all fit in 16 bits (on a fitted screen, nearly all),
// packed into two words and kept in one flat table: a sixth of the memory of a node set.
class PackedKeys {
 public:
  using Packed = std::array<std::uint64_t, 2>;

  // The key packed, or false when a value does not fit (or it is a text, kept whole).
  static bool pack(const StatementKey& key, Packed& packed) {
    if (!key.bytes.empty()) return false;
    std::array<std::uint64_t, StatementKey::kMostValues> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (key.values[i] < kLowest || key.values[i] > kHighest) return false;
      v[i] = static_cast<std::uint64_t>(key.values[i] - kLowest);
    }
    packed = {static_cast<std::uint64_t>(static_cast<unsigned char>(key.kind)) << 48 | v[0] << 32 |
                  v[1] << 16 | v[2],
              v[3] << 16 | v[4]};
    return true;  // the kind is never 0, so neither is the first word
  }

  bool insert(const Packed& key) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();  // at most three quarters full
    std::size_t at = slotOf(key);
    while (slots_[at][0] != 0) {
      if (slots_[at] == key) return false;
      at = (at + 1) & (slots_.size() - 1);
    }
    slots_[at] = key;
    ++count_;
    return true;
  }

 private:
  static constexpr long long kLowest = -32768;
  static constexpr long long kHighest = 32767;
  static constexpr std::size_t kFirstSize = 1024;

  std::size_t slotOf(const Packed& key) const {
    std::uint64_t h = key[0] * 0x9E3779B97F4A7C15ULL ^ key[1] * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
  }
  void grow() {
    std::vector<Packed> old(std::max(kFirstSize, slots_.size() * 2), Packed{});
    old.swap(slots_);
    count_ = 0;
    for (const Packed& key : old)
      if (key[0] != 0) insert(key);
  }

  std::vector<Packed> slots_;
  std::size_t count_ = 0;
};

struct RepeatedStatements::Drawn {
  PackedKeys packed;
  std::unordered_set<StatementKey, StatementKeyHash> keys;  // the others

  bool insert(StatementKey&& key) {
    PackedKeys::Packed p{};
    return PackedKeys::pack(key, p) ? packed.insert(p) : keys.insert(std::move(key)).second;
  }
};

RepeatedStatements::RepeatedStatements() : drawn_(std::make_unique<Drawn>()) {}
RepeatedStatements::~RepeatedStatements() = default;

bool RepeatedStatements::repeated(const Shape& shape, Report& report) {
  StatementKey key = std::visit(KeyOf{}, shape);
  if (key.kind == 0 || drawn_->insert(std::move(key))) return false;
  ++report.repeatedOnScreen;
  return true;
}

void RepeatedStatements::keepOnly(const std::vector<Shape>& shapes) {
  drawn_ = std::make_unique<Drawn>();
  for (const Shape& shape : shapes)
    if (StatementKey key = std::visit(KeyOf{}, shape); key.kind != 0) drawn_->insert(std::move(key));
}

}  // namespace quilmar::prep
