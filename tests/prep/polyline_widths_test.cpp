// Wide polyline segments as their regions: straight and bulged, constant and varying widths,
// mitred and bevelled corners, donuts, segments without width.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/polyline_widths.h"

namespace quilmar::prep {
namespace {

constexpr double kExact = 1e-9;
// The unit normal of (-10, 0.5), turned left: (-kAcross, -kAlong).
const double kAcross = 0.5 / std::hypot(10.0, 0.5);
const double kAlong = 10 / std::hypot(10.0, 0.5);

using Ring = std::vector<Vec2>;

struct StraightCase {
  std::string name;
  std::vector<PathVertex> vertices;
  bool closed;
  std::vector<Ring> regions;  // expected, corner by corner
};

class StraightWidths : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightWidths, GiveTheirRegionsCornerByCorner) {
  const StraightCase& c = GetParam();
  const WidthPieces pieces = widthPieces(c.vertices, c.closed, 0.01);
  ASSERT_EQ(pieces.regions.size(), c.regions.size());
  for (std::size_t r = 0; r < c.regions.size(); ++r) {
    ASSERT_EQ(pieces.regions[r].size(), c.regions[r].size()) << "region " << r;
    for (std::size_t k = 0; k < c.regions[r].size(); ++k) {
      EXPECT_NEAR(pieces.regions[r][k].x, c.regions[r][k].x, kExact) << "region " << r << " corner " << k;
      EXPECT_NEAR(pieces.regions[r][k].y, c.regions[r][k].y, kExact) << "region " << r << " corner " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Polylines, StraightWidths,
    ::testing::Values(
        StraightCase{"ConstantWidth", {{{0, 0}, 0, 2, 2}, {{10, 0}, 0, 2, 2}}, false,
                     {{{0, 1}, {10, 1}, {10, -1}, {0, -1}}}},
        StraightCase{"StartToEndWidth", {{{0, 0}, 0, 4, 0}, {{10, 0}}}, false,
                     {{{0, 2}, {10, 0}, {10, 0}, {0, -2}}}},
        // A left turn: the right sides meet at the mitre point (11, -1).
        StraightCase{"RightAngleMitred",
                     {{{0, 0}, 0, 2, 2}, {{10, 0}, 0, 2, 2}, {{10, 10}, 0, 2, 2}}, false,
                     {{{0, 1}, {10, 1}, {11, -1}, {0, -1}}, {{9, 0}, {9, 10}, {11, 10}, {11, -1}}}},
        // Turning almost straight back: the mitre would reach far out, so a wedge closes the gap.
        StraightCase{"SharpCornerBevelled",
                     {{{0, 0}, 0, 2, 2}, {{10, 0}, 0, 2, 2}, {{0, 0.5}, 0, 2, 2}}, false,
                     {{{0, 1}, {10, 1}, {10, -1}, {0, -1}},
                      {{10 - kAcross, -kAlong}, {-kAcross, 0.5 - kAlong}, {kAcross, 0.5 + kAlong},
                       {10 + kAcross, kAlong}},
                      {{10, 0}, {10, -1}, {10 + kAcross, kAlong}}}},
        // Closed: the corner between the last segment and the first is mitred too.
        StraightCase{"ClosedSquare",
                     {{{0, 0}, 0, 2, 2}, {{10, 0}, 0, 2, 2}, {{10, 10}, 0, 2, 2}, {{0, 10}, 0, 2, 2}},
                     true,
                     {{{0, 1}, {10, 1}, {11, -1}, {-1, -1}},
                      {{9, 0}, {9, 10}, {11, 11}, {11, -1}},
                      {{10, 9}, {0, 9}, {-1, 11}, {11, 11}},
                      {{1, 10}, {1, 0}, {-1, -1}, {-1, 11}}}}),
    [](const ::testing::TestParamInfo<StraightCase>& param) { return param.param.name; });

TEST(BulgedWidths, AnArcOfVaryingWidthKeepsItsRadiiAndStopsAtTheCentre) {
  // A half circle below (0,0)-(10,0) (bulge 1 turns counter-clockwise), width 2 to 12: the
  // sides lie 1 to 6 from the arc, inward no further than the centre (5, 0).
  const std::vector<PathVertex> vertices{{{0, 0}, 1, 2, 12}, {{10, 0}}};
  const WidthPieces pieces = widthPieces(vertices, false, 0.01);
  ASSERT_EQ(pieces.regions.size(), 1u);
  const Ring& ring = pieces.regions[0];
  const std::size_t half = ring.size() / 2;
  ASSERT_GE(half, 8u);
  for (std::size_t k = 0; k < half; ++k) {
    const double share = static_cast<double>(k) / static_cast<double>(half - 1);
    const double width = 1 + 5 * share;
    const Vec2 inner = ring[k], outer = ring[ring.size() - 1 - k];
    EXPECT_LE(inner.y, kExact) << "the arc bulges downward";
    EXPECT_NEAR(length(inner - Vec2{5, 0}), std::max(0.0, 5 - width), 1e-6) << k;
    EXPECT_NEAR(length(outer - Vec2{5, 0}), 5 + width, 1e-6) << k;
  }
}

TEST(BulgedWidths, ADonutIsTwoHalfRingsAndAFullOneADisc) {
  const std::vector<PathVertex> donut{{{0, 0}, 1, 2, 2}, {{10, 0}, 1, 2, 2}};
  const WidthPieces ring = widthPieces(donut, true, 0.01);
  ASSERT_EQ(ring.regions.size(), 2u) << "the halves meet smoothly: no wedge";
  for (const Ring& region : ring.regions)
    for (const Vec2& p : region) {
      const double r = length(p - Vec2{5, 0});
      EXPECT_TRUE(std::abs(r - 4) < 1e-6 || std::abs(r - 6) < 1e-6) << r;
    }
  const std::vector<PathVertex> disc{{{0, 0}, 1, 10, 10}, {{10, 0}, 1, 10, 10}};
  for (const Ring& region : widthPieces(disc, true, 0.01).regions)
    for (const Vec2& p : region) {
      const double r = length(p - Vec2{5, 0});
      EXPECT_TRUE(r < 1e-6 || std::abs(r - 10) < 1e-6) << r;
    }
}

TEST(Widths, SegmentsWithoutWidthStayCentreLines) {
  const std::vector<PathVertex> vertices{
      {{0, 0}, 0, 1, 1}, {{10, 0}, 0, 0, 0}, {{20, 0}, 0, 1, 1}, {{30, 0}}};
  EXPECT_TRUE(hasWidth(vertices));
  const WidthPieces pieces = widthPieces(vertices, false, 0.01);
  EXPECT_EQ(pieces.regions.size(), 2u);
  EXPECT_EQ(pieces.bareSegments, (std::vector<std::size_t>{1}));
  EXPECT_FALSE(hasWidth(std::vector<PathVertex>{{{0, 0}}, {{1, 0}}}));
}

}  // namespace
}  // namespace quilmar::prep
