// What becomes of texts under each text option: the converter's TEXT at the insertion point,
// or nothing and a count in the report.
#include <gtest/gtest.h>

#include <string>

#include "prep/drawing_text.h"

namespace quilmar::prep {
namespace {

using testing::drawingWith;

const std::string kTexts = drawingWith(
    {{0, "TEXT"}, {10, "1.5"}, {20, "2"}, {40, "3"}, {1, "DOOR"},
     {0, "MTEXT"}, {10, "0"}, {20, "10"}, {40, "1"}, {71, "7"}, {1, "A\\PB"}});

TEST(TextMode, ConverterTextsAtTheirPlaces) {
  const auto shapes = testing::shapesOf(kTexts);
  ASSERT_EQ(shapes.size(), 3u);
  const auto& door = std::get<TextShape>(shapes[0]);
  EXPECT_EQ(door.bytes, "DOOR");
  EXPECT_EQ(door.at.x.text, "1.5");  // the drawing's own text
  EXPECT_EQ(std::get<TextShape>(shapes[1]).bytes, "A");
  EXPECT_EQ(std::get<TextShape>(shapes[2]).bytes, "B");
}

TEST(TextMode, NoneLeavesEveryTextOutAndCountsIt) {
  static std::deque<Drawing> kept;
  kept.push_back(buildDrawing(readGroupPairs(kTexts)));
  ExplodeOptions options;
  options.text = TextMode::None;
  Report report;
  EXPECT_TRUE(explode(kept.back(), options, report).empty());
  EXPECT_EQ(report.kinds["TEXT"].skipped["text left out (--text=none)"], 1u);
  EXPECT_EQ(report.kinds["MTEXT"].skipped["text left out (--text=none)"], 1u);
}

}  // namespace
}  // namespace quilmar::prep
