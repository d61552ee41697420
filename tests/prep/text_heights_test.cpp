// A text whose own height is 0 takes its style's fixed height, else the header's text size,
// else the CAD program's default for the drawing's units; read from whole small drawings.
#include <gtest/gtest.h>

#include <string>

#include "prep/drawing.h"
#include "prep/drawing_text.h"
#include "prep/dxf_reader.h"
#include "prep/text_runs.h"

namespace quilmar::prep {
namespace {

using testing::Pairs;

// Builds a small drawing in memory from group pairs, reads it with the real reader and asks for
// the height of its one text. Each case varies only the header and the text, while the style table
// stays the same, so the height found shows which source was used. The sources give different
// numbers (12, 7, 2.5 and 0.2) so that none can pass for another.
constexpr double kFixed = 12;
// Must match the "7" given for $TEXTSIZE below, as kFixed must match the "12" in the style table.
constexpr double kTextSize = 7;

// A drawing with the header values given, a style FIXED of height kFixed beside an unfixed
// STANDARD, and the one text.
Drawing drawingOf(const Pairs& header, const Pairs& text) {
  Pairs all{{0, "SECTION"}, {2, "HEADER"}};
  all.insert(all.end(), header.begin(), header.end());
  // Height 0 in STANDARD means not fixed, so the search goes on to the header. The first style is
  // spelt "Fixed" while the cases also ask for FIXED and fixed, which tests that case is ignored.
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"},
                         {70, "2"}, {0, "STYLE"}, {2, "Fixed"}, {70, "0"}, {40, "12"},
                         {0, "STYLE"}, {2, "STANDARD"}, {70, "0"}, {40, "0"}, {0, "ENDTAB"},
                         {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  all.insert(all.end(), text.begin(), text.end());
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return buildDrawing(readGroupPairs(testing::dxfText(all)));
}

TEST(TextHeights, OwnStyleHeaderOrDefault) {
  const Pairs textSize{{9, "$TEXTSIZE"}, {40, "7"}};
  const Pairs metric{{9, "$MEASUREMENT"}, {70, "1"}};
  const Pairs inch{{9, "$MEASUREMENT"}, {70, "0"}};
  struct Case {
    const char* label;
    Pairs header;
    Pairs text;
    double height;
  };
  const Case cases[] = {
      {"its own height, even in a fixed style", textSize,
       {{0, "TEXT"}, {40, "5"}, {7, "FIXED"}, {1, "A"}}, 5},
      {"0 in a fixed style, named in any case", textSize,
       {{0, "TEXT"}, {40, "0"}, {7, "fixed"}, {1, "A"}}, kFixed},
      {"0 in a style without a fixed height: the header's", textSize,
       {{0, "TEXT"}, {40, "0"}, {7, "STANDARD"}, {1, "A"}}, kTextSize},
      {"no height and no style: STANDARD, then the header's", textSize,
       {{0, "TEXT"}, {1, "A"}}, kTextSize},
      {"a style the table lacks", textSize, {{0, "TEXT"}, {40, "0"}, {7, "NONE"}, {1, "A"}},
       kTextSize},
      {"a negative height", textSize, {{0, "TEXT"}, {40, "-3"}, {1, "A"}}, kTextSize},
      {"no header size, metric", metric, {{0, "TEXT"}, {40, "0"}, {1, "A"}}, 2.5},
      {"no header size, inch", inch, {{0, "TEXT"}, {40, "0"}, {1, "A"}}, 0.2},
      {"no header at all: inch", {}, {{0, "ATTRIB"}, {40, "0"}, {1, "A"}}, 0.2},
      {"an MTEXT in a fixed style", metric, {{0, "MTEXT"}, {40, "0"}, {7, "Fixed"}, {1, "A"}},
       kFixed},
  };
  for (const Case& c : cases) {
    const Drawing drawing = drawingOf(c.header, c.text);
    // Guards front(), which is undefined on an empty list.
    ASSERT_EQ(drawing.entities.size(), 1u) << c.label;
    const Entity& e = drawing.entities.front();
    // MTEXT has a reader of its own; TEXT and ATTRIB share the other. Both get the drawing's
    // textHeights, where the style and header values come from.
    const double height = e.kind == "MTEXT"
                              ? mtextRunOf(e, drawing.encoding, drawing.textHeights).height
                              : textRunOf(e, drawing.encoding, drawing.textHeights).height;
    EXPECT_EQ(height, c.height) << c.label;
  }
}

}  // namespace
}  // namespace quilmar::prep
