// Dashed linetypes: the dashes, gaps and dots laid along a path, which linetype an entity
// draws with, and the exploder's dashed lines on the fitted screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/drawing_text.h"
#include "prep/linetypes.h"

namespace quilmar::prep {
namespace {

using testing::only;
using testing::Pairs;
using testing::shapesOf;

using Path = std::vector<Vec2>;

// Follows a linetype from its table to the lines on the screen. dashPieces is first tried alone on
// plain paths, then the choice of a linetype's name and pattern for an entity, and at last whole
// drawings through the exploder. Those drawings share the tables of drawingWithTables, and most
// are checked by two figures, the number of lines and their summed length, which together show
// where the pattern falls. In the elements a positive number is a dash, a negative one a gap and
// zero a dot.
struct LayoutCase {
  const char* what;
  Path path;
  std::vector<double> elements;
  double scale;
  std::vector<Path> dashes;
  Path dots;
};

TEST(DashLayout, PiecesAlongThePath) {
  // Distances run along the path, whatever its corners. For dash and dot the period is 2 + 1 + 0 +
  // 1 = 4, so the dashes start at 0 and 4 and the dots lie at 3 and 7. The next dash would start
  // at 8, the very end, and is not laid, whereas a dot falling on the end is. A vertex within a
  // dash becomes a point of that dash, once even if the path repeats it.
  const std::vector<LayoutCase> cases{
      {"dash and gap", {{0, 0}, {10, 0}}, {2, -1}, 1,
       {{{0, 0}, {2, 0}}, {{3, 0}, {5, 0}}, {{6, 0}, {8, 0}}, {{9, 0}, {10, 0}}}, {}},
      {"scaled twice", {{0, 0}, {10, 0}}, {2, -1}, 2, {{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}}, {}},
      {"a dash turns the corner", {{0, 0}, {3, 0}, {3, 3}}, {4, -2}, 1,
       {{{0, 0}, {3, 0}, {3, 1}}}, {}},
      {"dots, the last at the end", {{0, 0}, {3, 0}}, {0, -1}, 1, {}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"dash and dot", {{0, 0}, {8, 0}}, {2, -1, 0, -1}, 1,
       {{{0, 0}, {2, 0}}, {{4, 0}, {6, 0}}}, {{3, 0}, {7, 0}}},
      {"starting with a gap", {{0, 0}, {0, 5}}, {-1, 2}, 1, {{{0, 1}, {0, 3}}, {{0, 4}, {0, 5}}}, {}},
      {"a repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {4, 0}}, {2, -1}, 1,
       {{{0, 0}, {1, 0}, {2, 0}}, {{3, 0}, {4, 0}}}, {}},
      {"no gap: solid, nothing laid", {{0, 0}, {4, 0}}, {5}, 1, {}, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DashPieces pieces = dashPieces(c.path, LinePattern{c.elements}, c.scale);
    // Sizes are asserted before the loops index both lists. Two empty lists are a valid answer
    // too: a pattern without gaps leaves the path to be drawn solid.
    ASSERT_EQ(pieces.dashes.size(), c.dashes.size());
    for (std::size_t i = 0; i < c.dashes.size(); ++i) {
      ASSERT_EQ(pieces.dashes[i].size(), c.dashes[i].size()) << "dash " << i;
      for (std::size_t j = 0; j < c.dashes[i].size(); ++j) {
        EXPECT_NEAR(pieces.dashes[i][j].x, c.dashes[i][j].x, 1e-9) << "dash " << i << " point " << j;
        EXPECT_NEAR(pieces.dashes[i][j].y, c.dashes[i][j].y, 1e-9) << "dash " << i << " point " << j;
      }
    }
    ASSERT_EQ(pieces.dots.size(), c.dots.size());
    for (std::size_t i = 0; i < c.dots.size(); ++i) {
      EXPECT_NEAR(pieces.dots[i].x, c.dots[i].x, 1e-9);
      EXPECT_NEAR(pieces.dots[i].y, c.dots[i].y, 1e-9);
    }
  }
}

// A drawing with a header, the LTYPE and LAYER tables, blocks and entities.
std::string drawingWithTables(const Pairs& entities, const Pairs& blocks = {}, double ltscale = 1) {
  // The patterns are Dashed 2 on and 1 off, GAS 3 on and 3 off in two gaps, and DOT a dot at every
  // unit. Layer Hidden names its linetype in capitals while the table has Dashed, so the lookup
  // has to ignore case. The counts expected further down depend on these numbers.
  const Pairs tables{{0, "SECTION"}, {2, "HEADER"}, {9, "$LTSCALE"}, {40, std::to_string(ltscale)},
            {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"},
            {0, "TABLE"}, {2, "LTYPE"}, {70, "3"},
            {0, "LTYPE"}, {2, "Continuous"}, {70, "0"}, {3, "Solid line"}, {72, "65"}, {73, "0"}, {40, "0.0"},
            {0, "LTYPE"}, {2, "Dashed"}, {70, "0"}, {3, "__ __"}, {72, "65"}, {73, "2"}, {40, "3.0"},
            {49, "2.0"}, {74, "0"}, {49, "-1.0"}, {74, "0"},
            // A complex linetype: its text element is not drawn, its dashes are.
            {0, "LTYPE"}, {2, "GAS"}, {70, "0"}, {3, "--GAS--"}, {72, "65"}, {73, "3"}, {40, "6.0"},
            {49, "3.0"}, {74, "0"}, {49, "-2.0"}, {74, "2"}, {75, "0"}, {340, "11"}, {46, "0.1"},
            {50, "0"}, {44, "0"}, {45, "0"}, {9, "GAS"}, {49, "-1.0"}, {74, "0"},
            {0, "LTYPE"}, {2, "DOT"}, {70, "0"}, {3, ". . ."}, {72, "65"}, {73, "2"}, {40, "1.0"},
            {49, "0.0"}, {74, "0"}, {49, "-1.0"}, {74, "0"},
            {0, "ENDTAB"},
            {0, "TABLE"}, {2, "LAYER"}, {70, "2"},
            {0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"},
            {0, "LAYER"}, {2, "Hidden"}, {70, "0"}, {62, "7"}, {6, "DASHED"},
            {0, "ENDTAB"}, {0, "ENDSEC"}};
  return testing::drawingWith(entities, blocks, tables);
}

// The leading code 0 pair gives the kind; the test below skips it and sets the Entity's kind
// itself.
Pairs entityOn(const char* layer, const char* linetype) {
  Pairs e{{0, "LINE"}, {8, layer}};
  if (linetype != nullptr) e.push_back({6, linetype});
  return e;
}

TEST(LinetypeOfEntity, OwnLayerOrBlockReference) {
  const Drawing drawing = buildDrawing(readGroupPairs(drawingWithTables({})));
  // A reference into drawing, which therefore has to stay alive for as long as linetypes is used.
  const Linetypes& linetypes = drawing.linetypes;
  struct Case {
    const char* what;
    const char* layer;
    const char* linetype;  // nullptr: no code 6
    const char* byBlock;
    std::string name;
    bool dashed;
  };
  // The expected name is spelled as where it was found: dashed from the entity, DASHED from the
  // layer. It is empty where neither the layer nor a block reference supplies one. A name alone
  // does not mean dashes: Continuous is in the table without elements and NOSUCH is not in it, and
  // both have no pattern.
  const std::vector<Case> cases{
      {"its own, any case", "0", "dashed", "", "dashed", true},
      {"BYLAYER", "HIDDEN", "ByLayer", "", "DASHED", true},
      {"none given is BYLAYER", "hidden", nullptr, "", "DASHED", true},
      {"a layer without a linetype", "NEW", nullptr, "", "", false},
      {"CONTINUOUS", "HIDDEN", "Continuous", "", "Continuous", false},
      {"BYBLOCK takes the reference's", "HIDDEN", "ByBlock", "GAS", "GAS", true},
      {"BYBLOCK at the top is solid", "HIDDEN", "BYBLOCK", "", "", false},
      {"a linetype not in the table", "0", "NOSUCH", "", "NOSUCH", false},
      {"a name around spaces", "0", " Dashed ", "", "Dashed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entity e;
    e.kind = "LINE";
    // The list returned by entityOn lives until the loop ends, and its pairs are carried over one
    // by one into the entity.
    for (const auto& [code, value] : entityOn(c.layer, c.linetype))
      if (code != 0) {
        GroupPair pair;
        pair.code = code;
        pair.value = value;
        e.pairs.push_back(pair);
      }
    EXPECT_EQ(linetypes.nameFor(e, c.byBlock), c.name);
    EXPECT_EQ(linetypes.pattern(c.name) != nullptr, c.dashed);
  }
  ASSERT_NE(linetypes.pattern("GAS"), nullptr);
  // The text element's own codes leave no trace among the elements. The two gaps stay separate
  // here, though laid in a row they act as one gap of 3.
  EXPECT_EQ(linetypes.pattern("GAS")->elements, (std::vector<double>{3, -2, -1}));
}

// Fitted at `pixelsPerUnit`, with linetypes or without.
ExplodeOptions fittedAt(double pixelsPerUnit, bool linetypes = true) {
  ExplodeOptions options;
  options.fitted = true;
  // The scale decides whether dashes are drawn at all, since the pattern's period is judged in
  // pixels.
  options.screen.scale = pixelsPerUnit;
  options.linetypes = linetypes;
  return options;
}

Pairs lineAlongX(double x1, const char* linetype, const char* scale = nullptr) {
  Pairs e{{0, "LINE"}, {8, "0"}, {6, linetype}};
  // Code 48 is the entity's own linetype scale; without it the pattern is scaled by the header's
  // alone.
  if (scale != nullptr) e.push_back({48, scale});
  e.insert(e.end(), {{10, "0"}, {20, "0"}, {11, std::to_string(x1)}, {21, "0"}});
  return e;
}

// Gaps add nothing, so a line drawn solid gives its full length and a dashed one only the share of
// its dashes.
double drawnLength(const std::vector<LineShape>& lines) {
  double sum = 0;
  for (const LineShape& l : lines)
    sum += std::hypot(l.to.x.value - l.from.x.value, l.to.y.value - l.from.y.value);
  return sum;
}

TEST(DashedEntities, WhenTheFittedScreenShowsThem) {
  struct Case {
    const char* what;
    std::string drawing;
    ExplodeOptions options;
    std::size_t lines;
    double length;
  };
  // DASHED has a period of 3, so a line of 30 gets 10 dashes of 2, or 20 in all. An entity scale
  // of 2 makes it 5 dashes of 4, a header scale of 5 makes it 2 of 10, and GAS gives 5 of 3. At
  // 0.5 pixels per unit the period is 1.5 pixels, and a line of 3000 would need 1000 dashes; both
  // fall back to one solid line.
  const std::vector<Case> cases{
      {"dashed when fitted", drawingWithTables(lineAlongX(30, "DASHED")), fittedAt(10), 10, 20},
      {"solid without --fit", drawingWithTables(lineAlongX(30, "DASHED")), ExplodeOptions{}, 1, 30},
      {"solid with --no-linetypes", drawingWithTables(lineAlongX(30, "DASHED")), fittedAt(10, false), 1, 30},
      {"solid where the period is under two pixels", drawingWithTables(lineAlongX(30, "DASHED")),
       fittedAt(0.5), 1, 30},
      {"solid where the dashes would be too many", drawingWithTables(lineAlongX(3000, "DASHED")),
       fittedAt(10), 1, 3000},
      {"the entity's scale", drawingWithTables(lineAlongX(30, "DASHED", "2")), fittedAt(10), 5, 20},
      {"the header's scale", drawingWithTables(lineAlongX(30, "DASHED"), {}, 5), fittedAt(10), 2, 20},
      {"the complex one's dashes", drawingWithTables(lineAlongX(30, "GAS")), fittedAt(10), 5, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LineShape> lines = only<LineShape>(shapesOf(c.drawing, c.options));
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_NEAR(drawnLength(lines), c.length, 1e-6);
  }
}

TEST(DashedEntities, BlockContentTakesTheReferencesLinetype) {
  const Pairs block{{0, "BLOCK"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"},
                    {0, "LINE"}, {8, "0"}, {6, "BYBLOCK"}, {10, "0"}, {20, "0"}, {11, "30"}, {21, "0"},
                    {0, "ENDBLK"}};
  // Inserts the block with a given linetype and the same scale in x and y. The line inside is
  // BYBLOCK, so the code 6 of the INSERT decides how it is drawn.
  auto inserted = [&](const char* linetype, const char* scale) {
    Pairs insert{{0, "INSERT"}, {8, "0"}, {2, "B"}, {6, linetype}, {10, "0"}, {20, "0"}, {41, scale}, {42, scale}};
    return only<LineShape>(shapesOf(drawingWithTables(insert, block), fittedAt(10)));
  };
  EXPECT_EQ(inserted("DASHED", "1").size(), 10U);
  EXPECT_EQ(inserted("CONTINUOUS", "1").size(), 1U);
  // The pattern is scaled with the block: twice the length, the same number of dashes.
  const std::vector<LineShape> scaled = inserted("DASHED", "2");
  // At scale 2 the line is 60 long and the period 6, giving 10 dashes of 4. An unscaled pattern
  // would give 20 dashes of 2, also 40 in all, so this count is the check that tells them apart.
  EXPECT_EQ(scaled.size(), 10U);
  EXPECT_NEAR(drawnLength(scaled), 40, 1e-6);
}

TEST(DashedEntities, PolylinePatternRunsOnAcrossVertices) {
  // A closed 3 x 3 square, DASHED by its layer: one period of 3 per side, so each side is a
  // dash of 2 from its corner, and none is cut at a vertex.
  const Pairs square{{0, "LWPOLYLINE"}, {8, "HIDDEN"}, {90, "4"}, {70, "1"},
                     {10, "0"}, {20, "0"}, {10, "3"}, {20, "0"}, {10, "3"}, {20, "3"}, {10, "0"}, {20, "3"}};
  const std::vector<LineShape> lines = only<LineShape>(shapesOf(drawingWithTables(square), fittedAt(10)));
  // The perimeter of 12 holds four periods, with dashes starting at 0, 3, 6 and 9. The fourth lies
  // on the closing side, so leaving that side out would give 3 lines and a length of 6.
  EXPECT_EQ(lines.size(), 4U);
  EXPECT_NEAR(drawnLength(lines), 8, 1e-6);
  // A 4 x 1 one: a dash goes round the corner as two lines.
  const Pairs oblong{{0, "LWPOLYLINE"}, {8, "HIDDEN"}, {90, "3"}, {70, "0"},
                     {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "4"}};
  const std::vector<LineShape> turned = only<LineShape>(shapesOf(drawingWithTables(oblong), fittedAt(10)));
  ASSERT_GE(turned.size(), 2U);
  // The path is 5 long: the first dash covers 0 to 2, one unit along x and one up, and the second
  // covers 3 to 5. That makes three lines, the first two meeting at the corner (1, 0), and 4 units
  // drawn.
  EXPECT_NEAR(turned[0].to.x.value, 1, 1e-9);
  EXPECT_NEAR(turned[1].from.x.value, 1, 1e-9);
  EXPECT_NEAR(turned[1].to.y.value, 1, 1e-9);
  EXPECT_NEAR(drawnLength(turned), 4, 1e-6);
}

TEST(DashedEntities, CurvesAndDots) {
  const Pairs circle{{0, "CIRCLE"}, {8, "HIDDEN"}, {10, "0"}, {20, "0"}, {40, "10"}};
  const std::vector<Shape> shapes = shapesOf(drawingWithTables(circle), fittedAt(10));
  // A dashed circle comes out as chords along its dashes, with no whole circle left beneath them.
  EXPECT_TRUE(only<CircleShape>(shapes).empty());
  // Two thirds of the circumference drawn, within the chords' shortfall.
  EXPECT_NEAR(drawnLength(only<LineShape>(shapes)), 2 * kPi * 10 * 2 / 3, 0.2);
  // A dotted line: a point at every unit, both ends included, and no line.
  const std::vector<Shape> dotted = shapesOf(drawingWithTables(lineAlongX(30, "DOT")), fittedAt(10));
  EXPECT_TRUE(only<LineShape>(dotted).empty());
  const std::vector<PointShape> dots = only<PointShape>(dotted);
  ASSERT_EQ(dots.size(), 31U);
  // The points must also come in order along the line, since point i is expected at x = i.
  for (std::size_t i = 0; i < dots.size(); ++i) EXPECT_NEAR(dots[i].at.x.value, static_cast<double>(i), 1e-9);
}

}  // namespace
}  // namespace quilmar::prep
