// XLINE and RAY: the piece of the line within the view, and on the fitted screen only.
#include "prep/infinite_lines.h"

#include <gtest/gtest.h>

#include <optional>

#include "prep/drawing_text.h"
#include "prep/explode.h"
#include "prep/extents.h"

namespace quilmar::prep {
namespace {

// Checks where an endless line or ray is cut, first through pieceInView against a plain box, then
// through the exploder. The table gives a base, a direction and whether only the forward half
// counts, and expects an ordered piece or nothing. The second test runs one drawing unfitted,
// fitted, and fitted with its screen unknown, and expects lines only from the fitted, known
// screen.
TEST(InfiniteLines, ThePieceWithinTheView) {
  const ViewBox view{0, 0, 10, 5};
  struct Case {
    const char* name;
    Vec2 base, direction;
    bool forwardOnly;
    std::optional<Segment2> piece;
  };
  const Case cases[] = {
      {"across, both ways", {3, 2}, {1, 0}, false, Segment2{{0, 2}, {10, 2}}},
      {"a ray from inside runs to one edge", {3, 2}, {1, 0}, true, Segment2{{3, 2}, {10, 2}}},
      {"a ray from inside, backwards", {3, 2}, {-2, 0}, true, Segment2{{3, 2}, {0, 2}}},
      {"a ray from outside into the view", {-4, 1}, {1, 0}, true, Segment2{{0, 1}, {10, 1}}},
      {"a ray pointing away", {-4, 1}, {-1, 0}, true, std::nullopt},
      {"up and down", {7, -30}, {0, 3}, false, Segment2{{7, 0}, {7, 5}}},
      {"corner to corner", {0, 0}, {2, 1}, false, Segment2{{0, 0}, {10, 5}}},
      {"passing the view by", {0, 8}, {1, 0.1}, false, std::nullopt},
      {"along a side", {4, 5}, {1, 0}, false, Segment2{{0, 5}, {10, 5}}},
      {"no direction", {3, 2}, {0, 0}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto piece = pieceInView(c.base, c.direction, c.forwardOnly, view);
    ASSERT_EQ(piece.has_value(), c.piece.has_value());
    // The assertion above has made both optionals agree, so an expected nullopt ends here before
    // either is dereferenced.
    if (!piece) continue;
    // The ends are compared in order, so the piece must run along its direction: the backwards ray
    // gives from x = 3 to x = 0, not the reverse.
    EXPECT_NEAR(piece->from.x, c.piece->from.x, 1e-12);
    EXPECT_NEAR(piece->from.y, c.piece->from.y, 1e-12);
    EXPECT_NEAR(piece->to.x, c.piece->to.x, 1e-12);
    EXPECT_NEAR(piece->to.y, c.piece->to.y, 1e-12);
  }
}

TEST(InfiniteLines, OnTheFittedScreenOnly) {
  const std::string drawing = testing::drawingWith(
      {{0, "XLINE"}, {10, "5"}, {20, "5"}, {11, "1"}, {21, "0"},
       {0, "RAY"}, {10, "5"}, {20, "5"}, {11, "0"}, {21, "-1"}});
  EXPECT_TRUE(testing::shapesOf(drawing).empty());  // no view to end at

  ExplodeOptions fitted;
  fitted.fitted = true;
  fitted.screen = {2, 0, 0, true};  // the world 0..319.5 across, 0..118 up
  const auto lines = testing::only<LineShape>(testing::shapesOf(drawing, fitted));
  ASSERT_EQ(lines.size(), 2u);
  // 0.25 over the scale of 2 is 0.125 world units, the distance by which the drawn ends stop
  // inside the view's edges.
  const double inset = 0.25 / 2;
  EXPECT_DOUBLE_EQ(lines[0].from.x.value, inset);
  EXPECT_DOUBLE_EQ(lines[0].to.x.value, kScreenWidth / 2 - inset);
  EXPECT_DOUBLE_EQ(lines[0].from.y.value, 5);
  EXPECT_DOUBLE_EQ(lines[1].from.y.value, 5);  // the ray from its base point down
  EXPECT_DOUBLE_EQ(lines[1].to.y.value, inset);

  fitted.screen.known = false;  // the passes that find the extents: nothing, no widening
  EXPECT_TRUE(testing::shapesOf(drawing, fitted).empty());
}

}  // namespace
}  // namespace quilmar::prep
