// The screen's statements held under a bound: a drawing below it is chosen as if all were held,
// one past it stays within the budget and keeps its most visible statements, its fills first.
#include "prep/screen_statements.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "prep/screen_simplify.h"
#include "prep/statement_budget.h"

namespace quilmar::prep {
namespace {

// A point written at the values that land on pixel (column, row).
Point2 atPixel(int column, int row) {
  return computedPoint(column + 0.5, (kScreenBottom - row + 0.5) / 0.843);
}
Shape line(int x0, int y0, int x1, int y1) { return LineShape{atPixel(x0, y0), atPixel(x1, y1)}; }
Shape fill(int x, int y) { return SolidShape{atPixel(x, y), atPixel(x + 60, y), atPixel(x + 30, y - 40)}; }

// Short lines (5 to 12 pixels) in a random scatter, each drawn twice somewhere in the list, with
// a fill now and then.
std::vector<Shape> scatter(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> column(0, 620), row(0, 180), reach(5, 12);
  std::vector<Shape> shapes;
  for (std::size_t i = 0; i < count; ++i) {
    const int x = column(random), y = row(random);
    if (i % 97 == 0) shapes.push_back(fill(x % 500, y % 150 + 45));
    else shapes.push_back(line(x, y, x + reach(random), y + reach(random) % 8));
  }
  for (std::size_t i = 0; i < count; i += 3) shapes.push_back(shapes[i]);
  return shapes;
}

std::string listed(const std::vector<Shape>& shapes) {
  std::string text;
  for (const Shape& shape : shapes) {
    if (const auto* l = std::get_if<LineShape>(&shape))
      text += "L" + std::to_string(l->from.x.value) + "," + std::to_string(l->from.y.value) + "," +
              std::to_string(l->to.x.value) + "," + std::to_string(l->to.y.value) + " ";
    else text += std::string(kindName(shape)) + " ";
  }
  return text;
}

std::vector<Shape> heldAndChosen(const std::vector<Shape>& shapes, const ScreenChoice& choice,
                                 Report& report) {
  ScreenStatements held(choice, report);
  for (Shape shape : shapes) held.add(std::move(shape));
  return held.chosen();
}

// The steps on everything at once: what the holder must give while nothing reaches its bound.
std::vector<Shape> chosenWhole(std::vector<Shape> shapes, const ScreenChoice& choice, Report& report) {
  RepeatedStatements repeats;
  std::vector<Shape> kept;
  for (Shape& shape : shapes)
    if (!choice.exploded || !repeats.repeated(shape, report)) kept.push_back(std::move(shape));
  if (choice.exploded)
    std::stable_partition(kept.begin(), kept.end(),
                          [](const Shape& s) { return std::holds_alternative<SolidShape>(s); });
  if (choice.exploded && choice.simplify) simplifyOnScreen(kept, report);
  keepWithinBudget(kept, choice.budget, report);
  return kept;
}

TEST(ScreenStatements, BelowTheBoundTheChoiceIsTheWholeOnes) {
  const struct {
    const char* what;
    ScreenChoice choice;
  } cases[] = {
      {"simplified, within the budget", {true, true, 100'000, 5'000}},
      {"simplified, over the budget", {true, true, 300, 5'000}},
      {"not simplified, over the budget", {true, false, 300, 5'000}},
      {"not exploded: no repeats, no fill order", {false, false, 300, 5'000}},
  };
  const std::vector<Shape> shapes = scatter(3'000, 7);
  for (const auto& c : cases) {
    Report held, whole;
    const std::vector<Shape> chosen = heldAndChosen(shapes, c.choice, held);
    EXPECT_EQ(listed(chosen), listed(chosenWhole(shapes, c.choice, whole))) << c.what;
    EXPECT_EQ(held.repeatedOnScreen, whole.repeatedOnScreen) << c.what;
    EXPECT_EQ(held.screen.hidden, whole.screen.hidden) << c.what;
    EXPECT_EQ(held.budget.leftOut, whole.budget.leftOut) << c.what;
    EXPECT_DOUBLE_EQ(held.budget.share, whole.budget.share) << c.what;
  }
}

TEST(ScreenStatements, PastTheBoundTheMostVisibleStayWithinTheBudget) {
  const struct {
    const char* what;
    bool simplify;
    std::size_t budget, mostHeld;
  } cases[] = {
      {"chosen every 1,000", true, 200, 1'000},
      {"chosen every 500, not simplified", false, 200, 500},
      {"a bound just above the budget", true, 200, 260},
  };
  // Long lines (over 100 pixels, each its own) among the short, early, in the middle and late.
  std::vector<Shape> shapes = scatter(20'000, 11);
  std::vector<Shape> longLines;
  for (int i = 0; i < 40; ++i) longLines.push_back(line(4 * i, 5 * (i % 36), 4 * i + 150, 199));
  for (std::size_t i = 0; i < longLines.size(); ++i)
    shapes.insert(shapes.begin() + static_cast<std::ptrdiff_t>(i * shapes.size() / longLines.size()),
                  longLines[i]);
  for (const auto& c : cases) {
    Report report;
    const std::vector<Shape> chosen = heldAndChosen(shapes, {true, c.simplify, c.budget, c.mostHeld}, report);
    EXPECT_LE(compilerArguments(chosen), c.budget * kLineArguments) << c.what;
    // Not emptied: short of the budget by less than a fill's weight.
    EXPECT_GT(compilerArguments(chosen) + compilerArguments(fill(0, 100)), c.budget * kLineArguments)
        << c.what;
    const std::string kept = listed(chosen);
    for (const Shape& longLine : longLines)
      EXPECT_NE(kept.find(listed({longLine})), std::string::npos) << c.what << ": " << listed({longLine});
    // Each fill before every line, and no statement twice.
    bool lineMet = false;
    for (const Shape& shape : chosen) {
      if (std::holds_alternative<SolidShape>(shape)) EXPECT_FALSE(lineMet) << c.what;
      else lineMet = true;
    }
    RepeatedStatements repeats;
    Report ignored;
    for (const Shape& shape : chosen) EXPECT_FALSE(repeats.repeated(shape, ignored)) << c.what;
    // The share is of the whole picture's line work: what every choice left out and what stays.
    double keptLength = 0;
    for (const Shape& shape : chosen) keptLength += visibleLength(shape);
    const double leftOut = report.budget.leftOutLength;
    EXPECT_NEAR(report.budget.share, leftOut / (leftOut + keptLength), 1e-9) << c.what;
  }
}

TEST(ScreenStatements, AStatementKeptBeforeTheBoundIsNotTakenAgain) {
  // The bound reached three times over; the first line comes back after each choice.
  std::vector<Shape> shapes;
  const Shape first = line(10, 10, 600, 190);
  for (int round = 0; round < 3; ++round) {
    shapes.push_back(first);
    for (int i = 0; i < 100; ++i) shapes.push_back(line(i, 20 + round, i + 3, 25 + round));
  }
  Report report;
  const std::vector<Shape> chosen = heldAndChosen(shapes, {true, false, 1'000, 50}, report);
  std::size_t firstCount = 0;
  for (const Shape& shape : chosen) firstCount += listed({shape}) == listed({first}) ? 1 : 0;
  EXPECT_EQ(firstCount, 1u);
  EXPECT_EQ(report.repeatedOnScreen, 2u);
}

TEST(ScreenStatements, ABudgetAboveTheBoundKeepsEverything) {
  // Nothing may be left out but repeats: each choice keeps all, and chooses again only later.
  std::vector<Shape> shapes;
  for (int i = 0; i < 4'000; ++i) shapes.push_back(line(i % 600, i % 190, i % 600 + 30, (i / 600) * 20 + 9));
  Report report;
  const std::vector<Shape> chosen = heldAndChosen(shapes, {true, false, 1'000'000, 100}, report);
  EXPECT_EQ(chosen.size() + report.repeatedOnScreen, shapes.size());
  EXPECT_TRUE(report.budget.leftOut.empty());
}

}  // namespace
}  // namespace quilmar::prep
