// Where a drawing ends: a file cut off inside a section or before EOF, or one with no group
// code at all, is refused with the last line read; a complete drawing with nothing to draw is
// a bare frame, said so in the report; an extent too small to scale fits as a point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "prep/drawing_text.h"
#include "prep/preparation.h"

namespace quilmar::prep {
namespace {

std::string failureOf(const std::string& bytes) {
  try {
    prepare(bytes, {});
  } catch (const ReadFailure& failure) {
    return failure.what();
  }
  return "prepared";
}

TEST(DrawingEnds, CutOffOrEmptyInputIsRefusedWithTheLastLineRead) {
  const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"", "line 1: the file ends before its first group code: it holds no DXF drawing"},
      {"\n  \r\n\t\n", "line 3: the file ends before its first group code: it holds no DXF drawing"},
      {"0\nSECTION\n2\nENTITIES\n" + line,
       "line 14: the drawing ends there, inside its ENTITIES section: ENDSEC and EOF are "
       "missing (the file is cut off)"},
      {"0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n" + line,
       "line 18: the drawing ends there, inside its BLOCKS section: ENDSEC and EOF are missing "
       "(the file is cut off)"},
      {"0\nSECTION\n2\nENTITIES\n" + line + "0\nENDSEC\n",
       "line 16: the drawing ends there, EOF is missing (the file is cut off)"},
      {"0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n",
       "line 8: the drawing ends there, inside its HEADER section: ENDSEC and EOF are missing "
       "(the file is cut off)"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.bytes), c.message) << c.bytes;
  // A drawing that ends with EOF inside a section is complete.
  EXPECT_EQ(failureOf("0\nSECTION\n2\nENTITIES\n" + line + "0\nEOF\n"), "prepared");
}

TEST(DrawingEnds, NothingToDrawIsABareFrameAndTheReportSaysSo) {
  const Prepared empty = prepare(testing::drawingWith({}), {});
  EXPECT_EQ(empty.report.totalWritten, 0u);
  EXPECT_NE(empty.drawing.find("ENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"), std::string::npos);
  EXPECT_NE(reportText(empty).find("note: nothing to draw: the ENTITIES section holds nothing"),
            std::string::npos);
  const Prepared hidden = prepare(testing::drawingWith({{0, "XLINE"}, {10, "0"}, {20, "0"}}), {});
  EXPECT_NE(reportText(hidden).find("note: nothing to draw"), std::string::npos);
  const Prepared headerOnly = prepare("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", {});
  EXPECT_NE(reportText(headerOnly).find("the drawing has no ENTITIES section"), std::string::npos);
}

TEST(DrawingEnds, AnExtentTooSmallToScaleFitsAsAPoint) {
  PrepOptions fit;
  fit.fit = true;
  const Prepared prepared = prepare(
      testing::drawingWith({{0, "LINE"}, {10, "1e-306"}, {20, "0"}, {11, "0"}, {21, "0"}}), fit);
  EXPECT_NE(prepared.drawing.find("LINE\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n0\r\n 21\r\n0\r\n"),
            std::string::npos);
  EXPECT_EQ(reportText(prepared).find("note:"), std::string::npos);
}

}  // namespace
}  // namespace quilmar::prep
