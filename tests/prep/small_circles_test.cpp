// Small circles and arcs on the screen as their chords: which are, and that the chords follow
// the curve from its start to its end, within a quarter pixel, through its box's sides.
#include "prep/small_circles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "prep/geometry.h"

namespace quilmar::prep {
namespace {

struct Curve {
  const char* name;
  double radius, start, end;  // end < 0: a circle
  bool asChords;
  double sweep;  // degrees the chords turn, counter-clockwise from start
};

Shape shapeOf(const Curve& c) {
  const Point2 centre = computedPoint(100, 50);
  if (c.end < 0) return CircleShape{centre, computed(c.radius)};
  return ArcShape{centre, computed(c.radius), computed(c.start), computed(c.end)};
}

double degreesOf(const Point2& p) {
  return normalisedDegrees(std::atan2(p.y.value - 50, p.x.value - 100) * 180 / kPi);
}

// The least turn from one angle to another, either way.
double turnBetween(double from, double to) { return std::remainder(to - from, 360); }

TEST(SmallCircles, ChordsFollowTheCurveFromStartToEnd) {
  const Curve cases[] = {
      {"a dot either way", 0.6, 0, -1, false, 0},
      {"the converter's own from six", 6, 0, -1, false, 0},
      {"a large arc", 40, 10, 80, false, 0},
      {"the smallest drawn as chords", 1, 0, -1, true, 360},
      {"just below six", 5.99, 0, -1, true, 360},
      {"an arc within a quarter", 3, 10, 80, true, 70},
      {"an arc over the zero angle", 3, 350, 10, true, 20},
      {"an arc ending at a quarter", 2.5, 270, 0, true, 90},
      {"an arc of most of the turn", 4, 45, 30, true, 345},
  };
  for (const Curve& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LineShape> lines;
    const bool drawn = chordsOfSmallCurve(shapeOf(c), [&](LineShape&& l) { lines.push_back(l); });
    ASSERT_EQ(drawn, c.asChords);
    if (!drawn) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(turnBetween(c.start, degreesOf(lines.front().from)), 0, 1e-9);
    EXPECT_NEAR(turnBetween(c.start + c.sweep, degreesOf(lines.back().to)), 0, 1e-9);
    double turned = 0;
    std::optional<double> lowX, highX;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineShape& l = lines[i];
      if (i > 0) {  // one chain
        EXPECT_EQ(l.from.x.value, lines[i - 1].to.x.value);
        EXPECT_EQ(l.from.y.value, lines[i - 1].to.y.value);
      }
      for (const Point2& p : {l.from, l.to}) {
        EXPECT_NEAR(std::hypot(p.x.value - 100, p.y.value - 50), c.radius, 1e-9);
        lowX = std::min(lowX.value_or(p.x.value), p.x.value);
        highX = std::max(highX.value_or(p.x.value), p.x.value);
      }
      const double mx = (l.from.x.value + l.to.x.value) / 2 - 100;
      const double my = (l.from.y.value + l.to.y.value) / 2 - 50;
      EXPECT_LE(c.radius - std::hypot(mx, my), 0.25 + 1e-9);
      const double step = normalisedDegrees(degreesOf(l.to) - degreesOf(l.from));
      EXPECT_GT(step, 0);  // counter-clockwise, as the converter turns
      turned += step;
    }
    EXPECT_NEAR(turned, c.sweep, 1e-6);
    if (c.sweep == 360) {  // a circle's box: its sides touched at the quarter turns
      EXPECT_DOUBLE_EQ(*lowX, 100 - c.radius);
      EXPECT_DOUBLE_EQ(*highX, 100 + c.radius);
    }
  }
}

TEST(SmallCircles, OtherShapesAreLeftAsTheyAre) {
  const Shape others[] = {LineShape{computedPoint(0, 0), computedPoint(1, 1)},
                          PointShape{computedPoint(3, 4)},
                          SolidShape{computedPoint(0, 0), computedPoint(2, 0), computedPoint(0, 2)}};
  for (const Shape& shape : others)
    EXPECT_FALSE(chordsOfSmallCurve(shape, [](LineShape&&) { FAIL(); }));
}

}  // namespace
}  // namespace quilmar::prep
