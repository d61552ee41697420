// The work of a drawing is bounded whatever it asks for: copies of a block that draw nothing
// are counted, not walked; what would write more than the bound stops before it is written,
// and says where.
#include <gtest/gtest.h>

#include <string>

#include "prep/command_line.h"
#include "prep/drawing_text.h"

namespace quilmar::prep {
namespace {

using testing::drawingWith;
using testing::Pairs;

// Runs text through the whole path, from group pairs to drawing to exploded shapes, and returns
// the counts. The shapes are handed over only once explode has returned, so a throw leaves the
// caller's vector as it was.
Report reportOf(const std::string& text, std::vector<Shape>* shapes = nullptr) {
  // A deque keeps its elements in place as it grows, so each drawing stays alive and unmoved for
  // later use of its shapes.
  static std::deque<Drawing> kept;
  kept.push_back(buildDrawing(readGroupPairs(text)));
  Report report;
  std::vector<Shape> made = explode(kept.back(), {}, report);
  if (shapes != nullptr) *shapes = std::move(made);
  return report;
}

// Only TooManyShapes is turned into text; another exception escapes and fails the test.
std::string boundMessage(const std::string& text) {
  try {
    reportOf(text);
  } catch (const TooManyShapes& failure) {
    return failure.what();
  }
  return "within the bound";
}

const Pairs kEmptyBlock{{0, "BLOCK"}, {2, "EMPTY"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}};
const Pairs kAttributeBlock{{0, "BLOCK"}, {2, "TAG"}, {10, "0"}, {20, "0"},
                            {0, "ATTDEF"}, {10, "0"}, {20, "0"}, {2, "T"}, {0, "ENDBLK"}};
// One POINT per copy, so the copies asked for equal the entities written.
const Pairs kPointBlock{{0, "BLOCK"}, {2, "DOT"}, {10, "0"}, {20, "0"},
                        {0, "POINT"}, {10, "1"}, {20, "1"}, {0, "ENDBLK"}};

// The counts are passed as text, so they go through the parser as a drawing's own would.
Pairs minsert(const std::string& block, const std::string& columns, const std::string& rows) {
  return {{0, "INSERT"}, {2, block}, {10, "0"}, {20, "0"}, {70, columns}, {71, rows},
          {44, "1"}, {45, "1"}};
}

TEST(Bounds, CopiesThatDrawNothingAreCountedNotWalked) {
  std::vector<Shape> shapes;
  // Over a thousand million copies, too many to walk in a test, yet the INSERT is read once.
  Report report = reportOf(drawingWith(minsert("EMPTY", "32767", "32767"), kEmptyBlock), &shapes);
  EXPECT_TRUE(shapes.empty());
  EXPECT_EQ(report.kinds["INSERT"].read, 1u);
  // As many skips as walking every copy would count.
  report = reportOf(drawingWith(minsert("TAG", "3", "2"), kAttributeBlock));
  // 3 columns x 2 rows, one skipped ATTDEF in each copy.
  EXPECT_EQ(report.kinds["INSERT"].skipped["ATTDEF in a block: attribute definition"], 6u);
  Pairs outer = kEmptyBlock;
  outer.insert(outer.end(), {{0, "BLOCK"}, {2, "OUTER"}, {10, "0"}, {20, "0"}});
  // The inner copies alone come to about 4.6e18; times the 900 million outer ones, the product no
  // longer fits in 64 bits.
  const Pairs inner = minsert("EMPTY", "2147483647", "2147483647");
  outer.insert(outer.end(), inner.begin(), inner.end());
  outer.push_back({0, "ENDBLK"});
  report = reportOf(drawingWith(minsert("OUTER", "30000", "30000"), outer), &shapes);
  EXPECT_TRUE(shapes.empty());
}

TEST(Bounds, WhatWouldWriteTooMuchStopsAndSaysWhere) {
  EXPECT_EQ(boundMessage(drawingWith(minsert("DOT", "3000", "1500"), kPointBlock)),
            "the block DOT, inserted 3000 x 1500 times, would bring the entities written beyond "
            "1000000 (--most-entities raises the bound)");
  Pairs nested = kPointBlock;
  nested.insert(nested.end(), {{0, "BLOCK"}, {2, "ROW"}, {10, "0"}, {20, "0"}});
  const Pairs inner = minsert("DOT", "2000", "1000");
  nested.insert(nested.end(), inner.begin(), inner.end());
  nested.push_back({0, "ENDBLK"});
  // ROW is inserted once, so the excess is all from the inner 2000 x 1000, and the message names
  // both blocks.
  EXPECT_EQ(boundMessage(drawingWith({{0, "INSERT"}, {2, "ROW"}, {10, "0"}, {20, "0"}}, nested)),
            "the block DOT, inserted in the block ROW 2000 x 1000 times, would bring the "
            "entities written beyond 1000000 (--most-entities raises the bound)");
  // Exactly 1000000 entities: the bound itself is still allowed.
  EXPECT_EQ(boundMessage(drawingWith(minsert("DOT", "1000", "1000"), kPointBlock)),
            "within the bound");
}

TEST(Bounds, TheOptionRaisesTheBound) {
  CommandLine line = parseCommandLine({"--most-entities=5000000", "in.dxf"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_EQ(line.prep.mostShapes, 5'000'000u);
  EXPECT_EQ(parseCommandLine({"in.dxf"}).prep.mostShapes, kMostShapes);
  // Zero, a negative number and a word are refused with the same message.
  for (const char* bad : {"--most-entities=0", "--most-entities=-3", "--most-entities=many"})
    EXPECT_NE(parseCommandLine({bad, "in.dxf"}).error.find("the most entities must be"),
              std::string::npos)
        << bad;
}

}  // namespace
}  // namespace quilmar::prep
