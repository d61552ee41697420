#include "prep/dimension_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "prep/arrowhead.h"
#include "prep/text_strokes.h"

namespace quilmar::prep {
namespace {

enum DimensionKind {
  kRotated = 0,
  kAligned = 1,
  kAngularTwoLines = 2,
  kDiameter = 3,
  kRadius = 4,
  kAngularThreePoints = 5,
  kOrdinate = 6,
};
constexpr int kKindBits = 7;
constexpr int kOrdinateAlongX = 64;
constexpr int kTrailingZerosLeftOut = 8;
constexpr int kMostDecimals = 8;
constexpr double kOrdinateLegArrows = 2;  // an ordinate leader's straight ends, in arrow sizes
constexpr double kUprightTolerance = 3;   // degrees past upright a text may read before it turns

double turn(double radians) {
  const double r = std::fmod(radians, kTwoPi);
  return r < 0 ? r + kTwoPi : r;
}

Vec2 onCircle(Vec2 centre, double radius, double angle) {
  return centre + radius * Vec2{std::cos(angle), std::sin(angle)};
}

// A direction texts read along: turned a half turn where it would read upside down, that is
// more than a few degrees past straight up or down (a text a little past upright stays).
Vec2 readable(Vec2 direction) {
  const Vec2 d = unitOf(direction);
  if (d.x == 0 && d.y == 0) return {1, 0};
  const double degrees = std::atan2(d.y, d.x) * 180 / kPi;  // -180..180
  const bool upsideDown = std::abs(degrees) > 90 + kUprightTolerance;
  return upsideDown ? Vec2{-d.x, -d.y} : d;
}

class DimensionDrawer {
 public:
  DimensionDrawer(const Entity& e, const DimensionStyle& style, const TextEncoding& encoding,
                  Pen& pen)
      : e_(e), style_(style), encoding_(encoding), pen_(pen),
        arrow_(style.scaled(style.arrowSize)) {}

  bool run() {
    switch (e_.integer(70) & kKindBits) {
      case kRotated: {
        const double r = e_.number(50) * kPi / 180;
        return linear({std::cos(r), std::sin(r)});
      }
      case kAligned: return linear(at(14) - at(13));
      case kAngularTwoLines: return angularTwoLines();
      case kAngularThreePoints: return angularThreePoints();
      case kDiameter: return diameter();
      case kRadius: return radius();
      case kOrdinate: return ordinate();
      default: return false;
    }
  }

 private:
  Vec2 at(int code) const { return {e_.number(code), e_.number(code + 10)}; }

  void extensionLine(Vec2 origin, Vec2 end) {
    const Vec2 d = unitOf(end - origin);
    if (length(end - origin) <= style_.scaled(style_.extensionOffset)) return;
    pen_.line(origin + style_.scaled(style_.extensionOffset) * d,
              end + style_.scaled(style_.extensionBeyond) * d);
  }

  // The dimension line through point 10 along `direction`, between the projections of the
  // extension lines' origins 13 and 14.
  bool linear(Vec2 direction) {
    const Vec2 d = unitOf(direction);
    if (d.x == 0 && d.y == 0) return false;
    const Vec2 through = at(10), first = at(13), second = at(14);
    const Vec2 a = through + dot(first - through, d) * d;
    const Vec2 b = through + dot(second - through, d) * d;
    extensionLine(first, a);
    extensionLine(second, b);
    pen_.line(a, b);
    drawArrowhead(a, b - a, arrow_, pen_);
    drawArrowhead(b, a - b, arrow_, pen_);
    const Vec2 along = readable(d);
    text(lengthText(std::abs(dot(second - first, d))),
         0.5 * (a + b) + aboveLine() * Vec2{-along.y, along.x}, along);
    return true;
  }

  // The arc from `from` counter-clockwise through `sweep`, arrows at both ends. The text reads
  // along the arc where it stands: at the middle of the arc (outside it when the style sets
  // texts above their line), or at its own point.
  void dimensionArc(Vec2 centre, double radius, double from, double sweep) {
    pen_.conic({centre, {radius, 0}, {0, radius}, from, from + sweep});
    const double to = from + sweep;
    drawArrowhead(onCircle(centre, radius, from), {-std::sin(from), std::cos(from)}, arrow_, pen_);
    drawArrowhead(onCircle(centre, radius, to), {std::sin(to), -std::cos(to)}, arrow_, pen_);
    const double middle = from + sweep / 2;
    const Vec2 fallback = onCircle(centre, radius + aboveLine(), middle);
    Vec2 radial = textPoint(fallback) - centre;
    if (!(length(radial) > 0)) radial = {std::cos(middle), std::sin(middle)};
    text(measuredText(sweep * 180 / kPi, style_.angleDecimals, style_.zeroSuppression) + "%%d",
         fallback, readable({radial.y, -radial.x}));
  }

  // How far a text's middle stands from its dimension line.
  double aboveLine() const {
    if (style_.textVertical == 0) return 0;
    return style_.scaled(style_.textHeight) / 2 + style_.scaled(style_.textGap);
  }

  // Lines 13-14 and 10-15 meet at the centre; the arc passes through point 16, in the angle
  // between the lines that holds it.
  bool angularTwoLines() {
    const Vec2 p13 = at(13), p14 = at(14), p10 = at(10), p15 = at(15), arcPoint = at(16);
    const Vec2 d1 = p14 - p13, d2 = p15 - p10;
    const double det = cross(d1, d2);
    if (det == 0 || !std::isfinite(det)) return false;
    const Vec2 centre = p13 + (cross(p10 - p13, d2) / det) * d1;
    const double radius = length(arcPoint - centre);
    if (!(radius > 0)) return false;
    const double through = std::atan2(arcPoint.y - centre.y, arcPoint.x - centre.x);
    struct Side {
      double angle;
      Vec2 near, far;
    };
    const double a1 = std::atan2(d1.y, d1.x), a2 = std::atan2(d2.y, d2.x);
    const Side sides[2][2] = {{{a1, p13, p14}, {a1 + kPi, p13, p14}},
                              {{a2, p10, p15}, {a2 + kPi, p10, p15}}};
    for (int first = 0; first < 2; ++first)
      for (const Side& from : sides[first])
        for (const Side& to : sides[1 - first]) {
          const double sweep = turn(to.angle - from.angle);
          if (sweep > kPi || turn(through - from.angle) > sweep) continue;
          for (const Side* side : {&from, &to}) {
            const Vec2 end = onCircle(centre, radius, side->angle);
            const Vec2 origin =
                length(side->near - end) < length(side->far - end) ? side->near : side->far;
            extensionLine(origin, end);
          }
          dimensionArc(centre, radius, from.angle, sweep);
          return true;
        }
    return false;
  }

  // The vertex 15, the ends 13 and 14, the arc through point 10.
  bool angularThreePoints() {
    const Vec2 centre = at(15), first = at(13), second = at(14), arcPoint = at(10);
    const double radius = length(arcPoint - centre);
    if (!(radius > 0)) return false;
    auto angle = [&](Vec2 p) { return std::atan2(p.y - centre.y, p.x - centre.x); };
    double from = angle(first), to = angle(second);
    if (turn(angle(arcPoint) - from) > turn(to - from)) std::swap(from, to);
    extensionLine(first, onCircle(centre, radius, angle(first)));
    extensionLine(second, onCircle(centre, radius, angle(second)));
    dimensionArc(centre, radius, from, turn(to - from));
    return true;
  }

  // Across the circle from point 15 to point 10, out to the text where it stands outside.
  bool diameter() {
    const Vec2 a = at(15), b = at(10), label = textPoint(0.5 * (at(15) + at(10)));
    const double size = length(b - a);
    if (!(size > 0)) return false;
    const Vec2 centre = 0.5 * (a + b);
    const Vec2 nearEnd = length(label - a) < length(label - b) ? a : b;
    pen_.line(a, b);
    if (length(label - centre) > size / 2) pen_.line(nearEnd, label);
    drawArrowhead(a, b - a, arrow_, pen_);
    drawArrowhead(b, a - b, arrow_, pen_);
    text(lengthText(size), label, {1, 0}, "%%c");
    return true;
  }

  // From the centre 10 to point 15 on the curve, or from the text when it stands outside.
  bool radius() {
    const Vec2 centre = at(10), onCurve = at(15), label = textPoint(0.5 * (centre + onCurve));
    const double size = length(onCurve - centre);
    if (!(size > 0)) return false;
    const Vec2 from = length(label - centre) > size ? label : centre;
    pen_.line(from, onCurve);
    drawArrowhead(onCurve, from - onCurve, arrow_, pen_);
    text(lengthText(size), label, {1, 0}, "R");
    return true;
  }

  // From the feature 13 to the leader's end 14, across the measured axis (in y for an x
  // value), with a jog where the end stands aside: straight from the feature, slanted, and
  // straight for two arrow sizes into the end (and on under the text when it stands above the
  // line). The value is the distance from the origin 10 along x or y; the text reads along the
  // leader's end.
  bool ordinate() {
    const Vec2 origin = at(10), feature = at(13), end = at(14);
    const bool alongX = (e_.integer(70) & kOrdinateAlongX) != 0;
    const Vec2 leader = end - feature;
    if (!(length(leader) > 0)) return false;
    const double across = alongX ? leader.y : leader.x;
    const double sign = across < 0 ? -1 : 1;
    const Vec2 direction = alongX ? Vec2{0, sign} : Vec2{sign, 0};
    const double leg = kOrdinateLegArrows * arrow_;
    const Vec2 jogStart = feature + std::max(leg, std::abs(across) - 2 * leg) * direction;
    const Vec2 jogEnd = end - leg * direction;
    const double value = alongX ? feature.x - origin.x : feature.y - origin.y;
    const std::string measured = lengthText(std::abs(value));
    TextRun shown;
    shown.text = contents(measured, {});
    shown.height = style_.scaled(style_.textHeight);
    const double width = textWidth(shown);
    const Vec2 start = feature + style_.scaled(style_.extensionOffset) * direction;
    const Vec2 lineEnd = style_.textVertical == 0 ? end : end + width * direction;
    if (alongX ? leader.x == 0 : leader.y == 0) {
      pen_.line(start, lineEnd);  // no jog
    } else {
      pen_.line(start, jogStart);
      pen_.line(jogStart, jogEnd);
      pen_.line(jogEnd, lineEnd);
    }
    const Vec2 up = alongX ? Vec2{-1, 0} : Vec2{0, 1};
    text(measured, end + (width / 2) * direction + aboveLine() * up, alongX ? Vec2{0, 1} : Vec2{1, 0});
    return true;
  }

  Vec2 textPoint(Vec2 fallback) const { return e_.has(11) ? at(11) : fallback; }

  // A measured length as the style shows it: scaled by its length factor, at its decimals.
  std::string lengthText(double value) const {
    return measuredText(value * style_.lengthFactor, style_.decimals, style_.zeroSuppression);
  }

  // The text's contents from code 1 and the measured value.
  std::u32string contents(const std::string& measured, std::string_view prefix) const {
    std::u32string contents = decodeText(e_.text(1), encoding_);
    const std::u32string value(measured.begin(), measured.end());
    if (contents.empty() || contents == U"<>")
      contents = std::u32string(prefix.begin(), prefix.end()) + value;
    else if (const auto mark = contents.find(U"<>"); mark != std::u32string::npos)
      contents.replace(mark, 2, value);
    return contents;
  }

  // Code 1: empty or "<>" is the measured value after the kind's prefix (R, the diameter
  // sign), "<>" inside a text of its own stands for the bare value (the text has its own
  // prefix), a lone blank leaves the text out.
  void text(const std::string& measured, Vec2 fallback, Vec2 direction,
            std::string_view prefix = {}) {
    if (e_.text(1) == " ") return;
    if (e_.has(53) && e_.number(53) != 0) {
      const double r = e_.number(53) * kPi / 180;
      direction = {std::cos(r), std::sin(r)};
    }
    MTextRun run;
    run.contents = contents(measured, prefix);
    run.insertion = textPoint(fallback);
    run.xAxis = direction;
    run.height = style_.scaled(style_.textHeight);
    run.attachment = 5;  // middle centre
    pen_.mtext(run);
  }

  const Entity& e_;
  const DimensionStyle& style_;
  const TextEncoding& encoding_;
  Pen& pen_;
  double arrow_;
};

}  // namespace

std::string measuredText(double value, int decimals, int zeroSuppression) {
  char buffer[64];
  const int places = std::clamp(decimals, 0, kMostDecimals);
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  if (ec != std::errc{}) return "?";
  std::string text(buffer, end);
  if ((zeroSuppression & kTrailingZerosLeftOut) != 0 && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

bool drawDimension(const Entity& dimension, const DimensionStyle& style,
                   const TextEncoding& encoding, Pen& pen) {
  return DimensionDrawer(dimension, style, encoding, pen).run();
}

}  // namespace quilmar::prep
