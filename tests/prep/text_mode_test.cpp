// What becomes of texts under each text option: the converter's TEXT at the insertion point,
// or nothing and a count in the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/drawing_text.h"

namespace quilmar::prep {
namespace {

using testing::drawingWith;

// Three texts come out of two entities: the TEXT gives "DOOR", and the MTEXT contents reach the
// reader as A\PB, where \P breaks the paragraph into "A" and "B".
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
  // The static deque keeps the drawing alive beyond the end of this test, and a push_back on a
  // deque leaves references to its elements valid.
  static std::deque<Drawing> kept;
  kept.push_back(buildDrawing(readGroupPairs(kTexts)));
  ExplodeOptions options;
  options.text = TextMode::None;
  Report report;
  EXPECT_TRUE(explode(kept.back(), options, report).empty());
  // The counts are per entity, not per line: the MTEXT would have given two texts but counts once.
  // They are read after explode, which fills the report.
  EXPECT_EQ(report.kinds["TEXT"].skipped["text left out (--text=none)"], 1u);
  EXPECT_EQ(report.kinds["MTEXT"].skipped["text left out (--text=none)"], 1u);
}

TEST(TextMode, AnAttributeDefinitionShowsItsTagOutsideABlockOnly) {
  struct Case {
    const char* name;
    std::string drawing;
    std::vector<std::string> texts;
  };
  // The order of the pairs matters to the variants below: index 4 is the default value and the
  // last pair is the flags, code 70.
  const testing::Pairs definition = {{0, "ATTDEF"}, {10, "2"}, {20, "3"}, {40, "1"},
                                     {1, "DEFAULT"}, {3, "PROMPT"}, {2, "TAG"}, {70, "0"}};
  testing::Pairs hidden = definition;
  // Flag bit 1 of code 70 makes the definition invisible, so not even its tag may show.
  hidden.back() = {70, "1"};
  testing::Pairs withoutDefault = definition;
  withoutDefault.erase(withoutDefault.begin() + 4);
  testing::Pairs block = {{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}};
  block.insert(block.end(), definition.begin(), definition.end());
  block.push_back({0, "ENDBLK"});
  const Case cases[] = {
      {"in the drawing: its tag", drawingWith(definition), {"TAG"}},
      {"without a default value", drawingWith(withoutDefault), {"TAG"}},
      {"invisible", drawingWith(hidden), {}},
      {"in an inserted block", drawingWith({{0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}}, block),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole list is compared, so a surplus text fails a case just as a missing one does.
    std::vector<std::string> texts;
    for (const TextShape& t : testing::only<TextShape>(testing::shapesOf(c.drawing)))
      texts.push_back(t.bytes);
    EXPECT_EQ(texts, c.texts);
  }
}

}  // namespace
}  // namespace quilmar::prep
