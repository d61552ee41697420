// What a program costs Free Pascal, and the budget that leaves out the least visible first.
#include "prep/statement_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/command_line.h"
#include "prep/geometry.h"
#include "prep/preparation.h"

namespace quilmar::prep {
namespace {

// Checks the budget in layers: first what a shape weighs and how long it looks, then which shapes
// keepWithinBudget drops, and last the report text of whole drawings. Weight is counted in
// arguments and the budget in line statements, so the limit is the budget times kLineArguments.
// Visible length decides who goes first; weight decides when to stop. The later tests go through
// parseCommandLine and prepare, so they also cover how the options reach the budget.
LineShape line(double x1, double y1, double x2, double y2) {
  return {computedPoint(x1, y1), computedPoint(x2, y2)};
}

TEST(StatementBudget, AStatementWeighsItsArguments) {
  // A SOLID costs as much as its parts: three lines at 4 arguments make 12, and the fill adds 3.
  const std::pair<Shape, std::size_t> cases[] = {
      {line(0, 0, 10, 10), 4},
      {CircleShape{computedPoint(5, 5), computed(3)}, 3},
      {ArcShape{computedPoint(5, 5), computed(3), computed(0), computed(90)}, 5},
      {TextShape{computedPoint(5, 5), "AB"}, 3},
      {SolidShape{computedPoint(0, 0), computedPoint(60, 0), computedPoint(0, 60)}, 15},
      {PointShape{computedPoint(1, 1)}, 3},
  };
  for (const auto& [shape, arguments] : cases)
    EXPECT_EQ(compilerArguments(shape), arguments) << kindName(shape);
  std::vector<Shape> program{line(0, 0, 1, 1), SolidShape{computedPoint(0, 0), computedPoint(60, 0),
                                                          computedPoint(0, 60)}};
  // The list has two shapes but five statements: one for the LINE and four for the SOLID.
  EXPECT_EQ(programStatements(program), 5u);  // three lines and a fill for the SOLID
}

TEST(StatementBudget, VisibleLengthInScreenPixels) {
  // The vertical line spans 100 * 0.843 = 84.3, so 84 rows plus its first pixel. The arc from 350
  // to 10 turns 20 degrees through zero, not 340 back: 10 * 20 * pi / 180 = 10 * pi / 9, plus one.
  const std::pair<Shape, double> cases[] = {
      {line(0, 0, 10, 0), 11},                      // the pixels a line sets: its longer side
      {line(3, 0, 3, 100), 85},                     // rows are 0.843 of a unit
      {line(7, 7, 7, 7), 1},                        // one pixel
      {TextShape{computedPoint(0, 0), "ABC"}, 24},  // 8 pixels a byte
      {PointShape{computedPoint(1, 1)}, 1},
      {ArcShape{computedPoint(0, 0), computed(10), computed(350), computed(10)}, 10 * kPi / 9 + 1},
  };
  for (const auto& [shape, pixels] : cases)
    EXPECT_NEAR(visibleLength(shape), pixels, 1e-9) << kindName(shape);
}

TEST(StatementBudget, WithinTheBudgetNothingChanges) {
  std::vector<Shape> shapes{line(0, 0, 1, 0), line(0, 0, 100, 0)};
  Report report;
  // The two lines weigh exactly what a budget of 2 allows, so this also pins that the limit itself
  // is still within.
  keepWithinBudget(shapes, 2, report);
  EXPECT_EQ(shapes.size(), 2u);
  EXPECT_TRUE(report.budget.leftOut.empty());
}

TEST(StatementBudget, TheShortestGoFirstAndTheRestKeepTheirOrder) {
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    std::size_t budget;
    std::vector<std::size_t> kept;  // indices into shapes
  };
  // In the arc case the weights are 4, 5 and 4, against a limit of 4. The arc is about 2.6 pixels
  // long and goes first, which leaves 8; the line of 4 pixels must then go too, and the long line
  // alone fits.
  const Case cases[] = {
      {"the two shortest lines",
       {line(0, 0, 50, 0), line(0, 0, 2, 0), line(0, 9, 40, 9), line(5, 5, 6, 5)},
       2,
       {0, 2}},
      {"of equal lines the later first",
       {line(0, 0, 9, 0), line(0, 9, 9, 9), line(0, 20, 9, 20)},
       1,
       {0}},
      {"a short text before a long line",
       {TextShape{computedPoint(0, 0), "A"}, line(0, 0, 90, 0)},
       1,
       {1}},
      {"an arc weighs more than a line: both go for one short line's room",
       {line(0, 0, 300, 0), ArcShape{computedPoint(50, 50), computed(1), computed(0), computed(90)},
        line(0, 30, 3, 30)},
       1,
       {0}},
  };
  for (const Case& c : cases) {
    std::vector<Shape> shapes = c.shapes;
    Report report;
    keepWithinBudget(shapes, c.budget, report);
    // Stops here on a wrong count, since the loop below indexes shapes by the expected one.
    ASSERT_EQ(shapes.size(), c.kept.size()) << c.what;
    for (std::size_t i = 0; i < c.kept.size(); ++i)
      EXPECT_EQ(visibleLength(shapes[i]), visibleLength(c.shapes[c.kept[i]])) << c.what;
    EXPECT_LE(compilerArguments(shapes), c.budget * kLineArguments) << c.what;
  }
}

TEST(StatementBudget, TheReportSaysWhatWasLeftOutAndHowMuchOfThePicture) {
  std::vector<Shape> shapes{line(0, 0, 98, 0), line(0, 5, 1, 5),
                            TextShape{computedPoint(0, 0), "A"}};
  Report report;
  keepWithinBudget(shapes, 1, report);
  EXPECT_EQ(report.budget.budget, 1u);
  EXPECT_EQ(report.budget.leftOut, (std::map<std::string, std::size_t>{{"LINE", 1}, {"TEXT", 1}}));
  // The lengths are 99, 2 and 8 pixels and the weights 4, 4 and 3. Dropping the short line leaves
  // 7 arguments, still above 4, so the text goes as well: 10 of 109 pixels are left out.
  EXPECT_DOUBLE_EQ(report.budget.share, (2.0 + 8) / (99 + 2 + 8));
}

// The drawing goes to prepare as text; in.dxf only completes the command line. The check is an
// EXPECT because ASSERT needs a function that returns void.
std::string preparedReport(const std::string& drawing, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = options;
  arguments.push_back("in.dxf");
  const CommandLine line = parseCommandLine(arguments);
  EXPECT_TRUE(line.error.empty()) << line.error;
  return reportText(prepare(drawing, line.prep));
}

// n distinct LINEs across a 1000-unit square.
std::string drawingOfLines(int n) {
  // Two lines with the same i / 10 differ in the last digit of i and so in i % 1000. No line
  // repeats for any n, and the count in the report stays n.
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i)
    text += "0\nLINE\n8\n0\n10\n" + std::to_string(i % 1000) + "\n20\n0\n11\n" +
            std::to_string((i * 7) % 1000) + "\n21\n" + std::to_string(i / 10) + "\n";
  return text + "0\nENDSEC\n0\nEOF\n";
}

TEST(StatementBudget, TheReportOfAProgramTooBigToCompile) {
  // 17000 is 625 above the 16375 named in the note, and also above the 16000 that --fit keeps to,
  // so one drawing serves all three runs.
  const std::string big = drawingOfLines(17000);
  const std::string plain = preparedReport(big, {});
  EXPECT_NE(plain.find("note: 17000 drawing statements, as much as 17000 line statements; Free "
                       "Pascal compiles programs of up to about 16375: the program is 625 line "
                       "statements too big; --fit keeps it within\n"),
            std::string::npos)
      << plain;
  // Without the screen's simplification, which would leave out most of these lines.
  const std::string fitted = preparedReport(big, {"--fit", "--no-simplify"});
  EXPECT_EQ(fitted.find("too big"), std::string::npos) << fitted;
  EXPECT_EQ(fitted.find("try --fit"), std::string::npos) << fitted;
  EXPECT_NE(fitted.find("to stay within 16000 statements (--statements)"), std::string::npos)
      << fitted;
  // A budget of 20000 lets all 17000 lines through, so the program is too big even with --fit. The
  // note must then end at "too big", as advising an option already given would not help.
  const std::string raised = preparedReport(big, {"--fit", "--no-simplify", "--statements=20000"});
  EXPECT_NE(raised.find("too big\n"), std::string::npos) << raised;  // no --fit advice
  EXPECT_EQ(raised.find("--fit keeps"), std::string::npos) << raised;
}

TEST(StatementBudget, TheOptionTakesAPositiveWholeNumber) {
  const std::pair<const char*, std::size_t> good[] = {{"--statements=1", 1},
                                                      {"--statements=16000", 16000}};
  for (const auto& [option, budget] : good) {
    const CommandLine line = parseCommandLine({option, "in.dxf"});
    EXPECT_TRUE(line.error.empty()) << option;
    EXPECT_EQ(line.prep.statementBudget, budget) << option;
  }
  // Zero is refused as well as signs, fractions and an empty value, and 12x shows that digits
  // followed by anything else don't count.
  for (const char* bad : {"--statements=0", "--statements=-3", "--statements=1.5",
                          "--statements=", "--statements=12x"})
    EXPECT_NE(parseCommandLine({bad, "in.dxf"}).error, "") << bad;
  EXPECT_EQ(parseCommandLine({"in.dxf"}).prep.statementBudget, kDefaultStatementBudget);
}

}  // namespace
}  // namespace quilmar::prep
