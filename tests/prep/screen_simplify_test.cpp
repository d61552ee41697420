// The screen's simplification: the pixels of a line, lines joined, statements under others left
// out, and the screen the same pixel for pixel at every fill.
#include "prep/screen_simplify.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "prep/converter_screen.h"

namespace quilmar::prep {
namespace {

using Pixels = std::vector<std::pair<int, int>>;

// A point written at the values that land on pixel (column, row).
Point2 atPixel(int column, int row) {
  // The half aims at the middle of the pixel, so a rounding error in the division can't tip the
  // value into the next one: column 3 becomes x = 3.5. Rows count down from kScreenBottom while y
  // grows upwards, and dividing by 0.843 undoes the vertical scale.
  return computedPoint(column + 0.5, (kScreenBottom - row + 0.5) / 0.843);
}
LineShape line(int x0, int y0, int x1, int y1) {
  return {atPixel(x0, y0), atPixel(x1, y1)};
}
SolidShape solid() {
  return {atPixel(300, 150), atPixel(400, 150), atPixel(350, 50)};
}

// Keeps the pixels in the order they are visited, so comparing two lists checks the drawing order
// as well as the set.
Pixels pixelsOf(const PixelLine& l) {
  Pixels pixels;
  forEachPixel(l, [&](int x, int y) { pixels.emplace_back(x, y); });
  return pixels;
}

TEST(ScreenSimplify, TheValuesLandOnTheirPixels) {
  const auto pixels = pixelLineOf(line(3, 199, 639, 0));
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->x0, 3);
  EXPECT_EQ(pixels->y0, 199);
  EXPECT_EQ(pixels->x1, 639);
  EXPECT_EQ(pixels->y1, 0);
  // Columns run from 0 to 639. One end outside, at -1 or at 640, is enough for no pixel line at
  // all, even with the other end on the screen.
  EXPECT_FALSE(pixelLineOf(LineShape{computedPoint(-1, 5), computedPoint(10, 5)}));
  EXPECT_FALSE(pixelLineOf(LineShape{computedPoint(1, 5), computedPoint(640, 5)}));
}

// Where the exact value lies halfway between two pixels, the one towards the second end is taken.
// From (0,0) to (4,2), column 1 is at 0.5 and gets row 1; drawn back from (4,2), column 1 gets row
// 0.
TEST(ScreenSimplify, ThePixelsOfALineFromItsFirstEnd) {
  // As the preview's pictures show them (tools/preview, each line alone).
  const std::pair<PixelLine, Pixels> cases[] = {
      {{0, 0, 0, 0}, {{0, 0}}},
      {{0, 0, 3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{2, 3, 2, 1}, {{2, 3}, {2, 2}, {2, 1}}},
      {{0, 0, 4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {{4, 2, 0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},  // the order drawn matters
      {{0, 0, 2, 1}, {{0, 0}, {1, 1}, {2, 1}}},
      {{2, 1, 0, 0}, {{2, 1}, {1, 0}, {0, 0}}},
      {{0, 0, 1, 3}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
  };
  for (const auto& [l, pixels] : cases)
    EXPECT_EQ(pixelsOf(l), pixels) << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1;
}

// Skips every other kind of shape. The result of pixelLineOf is dereferenced unchecked, so each
// line passed in must lie on the screen.
std::vector<PixelLine> pixelLines(const std::vector<Shape>& shapes) {
  std::vector<PixelLine> lines;
  for (const Shape& shape : shapes)
    if (const auto* l = std::get_if<LineShape>(&shape)) lines.push_back(*pixelLineOf(*l));
  return lines;
}

// Joining needs a shared end pixel and the same pixels afterwards. In the slight bend, one line
// from (0,0) to (20,1) would be halfway at column 10 and set row 1 there, while the two pieces set
// row 0 up to column 14.
TEST(ScreenSimplify, LinesThatContinueOnOneLineOfPixelsAreJoined) {
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    std::vector<PixelLine> lines;  // what is left, in order
  };
  const Case cases[] = {
      {"three pieces of a row",
       {line(0, 5, 4, 5), line(4, 5, 9, 5), line(9, 5, 20, 5)},
       {{0, 5, 20, 5}}},
      {"a piece drawn the other way", {line(0, 5, 4, 5), line(9, 5, 4, 5)}, {{0, 5, 9, 5}}},
      {"pieces of a slope", {line(0, 0, 4, 2), line(4, 2, 8, 4)}, {{0, 0, 8, 4}}},
      {"a bend stays", {line(0, 0, 4, 0), line(4, 0, 4, 4)}, {{0, 0, 4, 0}, {4, 0, 4, 4}}},
      {"a slight bend whose pixels a single line would not set",
       {line(0, 0, 10, 0), line(10, 0, 20, 1)},
       {{0, 0, 10, 0}, {10, 0, 20, 1}}},
      {"ends that do not meet", {line(0, 5, 4, 5), line(5, 5, 9, 5)}, {{0, 5, 4, 5}, {5, 5, 9, 5}}},
      {"a statement between",
       {line(0, 5, 4, 5), TextShape{atPixel(50, 50), "A"}, line(4, 5, 9, 5)},
       {{0, 5, 4, 5}, {4, 5, 9, 5}}},
  };
  for (const Case& c : cases) {
    std::vector<Shape> shapes = c.shapes;
    Report report;
    simplifyOnScreen(shapes, report);
    EXPECT_EQ(pixelLines(shapes), c.lines) << c.what;
    // Every statement that went must be counted as merged, so a case here can't pass by having a
    // line hidden instead.
    EXPECT_EQ(report.screen.merged, c.shapes.size() - shapes.size()) << c.what;
  }
}

// A statement may go if its pixels are already set, or are set by others before the next fill. A
// line that only a later one covers, with a fill between, must stay, since that fill would meet a
// different screen. Cover may be shared: columns 5 to 15 are hidden by 0 to 10 and 11 to 20
// together.
TEST(ScreenSimplify, StatementsUnderOthersAreLeftOutUpToAFill) {
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    std::size_t kept;
  };
  const Case cases[] = {
      {"a short line on a long one",
       {line(0, 9, 100, 9), line(10, 50, 10, 52), line(20, 9, 30, 9)},
       2},
      {"the same pixels twice: one stays",
       {line(0, 9, 100, 9), line(10, 50, 12, 50), line(100, 9, 0, 9)},
       2},
      {"a point on a line", {PointShape{atPixel(5, 9)}, line(0, 9, 100, 9)}, 1},
      {"a line under one drawn after a fill stays",
       {line(20, 9, 30, 9), Shape{solid()}, line(0, 9, 100, 9)},
       3},
      {"a line under one drawn before a fill goes",
       {line(0, 9, 100, 9), Shape{solid()}, line(20, 9, 30, 9)},
       2},
      {"covered by two together", {line(0, 9, 10, 9), line(11, 9, 20, 9), line(5, 9, 15, 9)}, 2},
      {"a line off the screen stays",
       {line(0, 9, 100, 9), LineShape{atPixel(5, 9), computedPoint(700, 9)}},
       2},
  };
  for (const Case& c : cases) {
    std::vector<Shape> shapes = c.shapes;
    Report report;
    simplifyOnScreen(shapes, report);
    EXPECT_EQ(shapes.size(), c.kept) << c.what;
  }
}

// What the screen shows at each fill and at the end: the pixels of every LINE and POINT so far.
std::vector<std::set<std::pair<int, int>>> screensAtFills(const std::vector<Shape>& shapes) {
  // Starts with one empty screen, so n fills give n + 1 sets: entry i is what fill i meets, and
  // the last is the end.
  std::vector<std::set<std::pair<int, int>>> screens(1);
  for (const Shape& shape : shapes) {
    if (std::holds_alternative<SolidShape>(shape)) {
      // The copy carries the pixels so far onwards, while the entry before it stays frozen as the
      // fill met it. The fill's own pixels are not added.
      screens.push_back(screens.back());
    } else if (const auto* l = std::get_if<LineShape>(&shape)) {
      forEachPixel(*pixelLineOf(*l), [&](int x, int y) { screens.back().emplace(x, y); });
    } else if (const auto* p = std::get_if<PointShape>(&shape)) {
      screens.back().emplace(pixelColumn(p->at.x.value), pixelRow(p->at.y.value));
    }
  }
  return screens;
}

TEST(ScreenSimplify, EveryFillMeetsTheSameScreen) {
  // The seed fixes the generator's raw numbers, but the standard leaves the distributions' mapping
  // to each library, so the drawings can differ between platforms.
  std::mt19937 random(20);
  for (int drawing = 0; drawing < 40; ++drawing) {
    std::vector<Shape> shapes;
    std::uniform_int_distribution<int> column(0, 60), row(0, 40), kind(0, 40);
    int x = column(random), y = row(random);
    for (int i = 0; i < 400; ++i) {
      // Of the 41 kinds, 0 is a fill and 1 a point; 2 to 19 step one row down, and 20 to 40 go to
      // a random pixel. In a step, x stays when it is a multiple of 3, which gives vertical runs
      // that can be joined.
      const int k = kind(random);
      if (k == 0) {
        shapes.push_back(solid());
      } else if (k == 1) {
        shapes.push_back(PointShape{atPixel(column(random), row(random))});
      } else {
        // Mostly polylines with straight runs, now and then a jump.
        const int nx = k < 20 ? x + (x % 3) : column(random), ny = k < 20 ? y + 1 : row(random);
        // The wrap keeps both ends on the screen, which screensAtFills needs because it
        // dereferences pixelLineOf. Each line starts where the last one ended, even across a fill
        // or point.
        shapes.push_back(line(x, y, nx % 640, ny % 200));
        x = nx % 640;
        y = ny % 200;
      }
    }
    std::vector<Shape> simplified = shapes;
    Report report;
    simplifyOnScreen(simplified, report);
    // Something must have gone from each drawing, or equal screens would prove nothing.
    EXPECT_LT(simplified.size(), shapes.size()) << drawing;
    EXPECT_EQ(screensAtFills(simplified), screensAtFills(shapes)) << drawing;
  }
}

}  // namespace
}  // namespace quilmar::prep
