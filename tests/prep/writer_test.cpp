// What the preparer writes: number texts, the exact layout the converter reads, the fill check,
// the names and the arguments.
#include <gtest/gtest.h>

#include <string>

#include "prep/command_line.h"
#include "prep/dos_writer.h"
#include "prep/number_format.h"
#include "prep/output_name.h"
#include "prep/preparation.h"
#include "prep/converter_screen.h"
#include "prep/drawing_text.h"

namespace quilmar::prep {
namespace {

TEST(NumberFormat, PlainDecimalsRoundedToTenDigits) {
  // The digit before the point counts among the ten even when it is 0: a third keeps nine
  // decimals, and 123456789.123 keeps one. Whole digits are never cut, so 1e12 is written in full.
  // A value that rounds to zero loses its minus sign, and small values are written without an
  // exponent.
  const std::pair<double, const char*> cases[] = {
      {29.999999999999996, "30"}, {30, "30"}, {-0.0, "0"}, {-1e-15, "0"}, {0.5, "0.5"},
      {-12.25, "-12.25"}, {1.0 / 3, "0.333333333"}, {123456789.123, "123456789.1"},
      {1e12, "1000000000000"}, {2.5e-7, "0.00000025"}, {1e-10, "0"}, {638.99999999999, "639"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(computedDecimal(value), text) << value;
}

TEST(NumberFormat, TheDrawingsOwnTextWhenItIsAPlainDecimal) {
  // A plain text passes unchanged, with its trailing zero or the sign of its zero, where the
  // computed form would be "12.5" or "0". An exponent, a leading plus or an empty text makes the
  // number be written anew from its value.
  EXPECT_EQ(decimalText({12.5, "12.50"}), "12.50");
  EXPECT_EQ(decimalText({-0.0, "-0.0"}), "-0.0");
  EXPECT_EQ(decimalText({100, "1E+02"}), "100");
  EXPECT_EQ(decimalText({100, "+100"}), "100");
  EXPECT_EQ(decimalText({3, ""}), "3");
  // A plain decimal needs at least one digit and has at most one point; the digit before the point
  // may be missing.
  EXPECT_FALSE(isPlainDecimal("."));
  EXPECT_FALSE(isPlainDecimal("1.2.3"));
  EXPECT_TRUE(isPlainDecimal("-.5"));
}

TEST(DosWriter, EveryEntityEndsWithItsCompletingCode) {
  // The first point's y has an empty text, so it is written from its value, while its x keeps
  // "10.0" as the drawing had it.
  const std::vector<Shape> shapes{
      LineShape{{{10, "10.0"}, {20, ""}}, computedPoint(110.5, 100)},
      CircleShape{computedPoint(50, 50), computed(25.9)},
      ArcShape{computedPoint(1, 2), computed(3), computed(0), computed(90)},
      TextShape{computedPoint(5, 10), "HELLO"},
      SolidShape{computedPoint(0, 0), computedPoint(100, 0), computedPoint(0, 100)},
      PointShape{computedPoint(-3.5, 250)},
  };
  // The extents span all the shapes: the POINT gives the least x, -3.5, and the greatest y, 250,
  // the LINE the greatest x, 110.5, and the SOLID a least y of 0. Group codes are padded to three
  // columns and lines end in CR LF; the comparison is byte for byte.
  const std::string expected =
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"
      "  9\r\n$DWGCODEPAGE\r\n  3\r\ndos437\r\n"
      "  9\r\n$EXTMIN\r\n 10\r\n-3.5\r\n 20\r\n0\r\n  9\r\n$EXTMAX\r\n 10\r\n110.5\r\n 20\r\n250\r\n"
      "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
      "  0\r\nLINE\r\n 10\r\n10.0\r\n 20\r\n20\r\n 11\r\n110.5\r\n 21\r\n100\r\n"
      "  0\r\nCIRCLE\r\n 10\r\n50\r\n 20\r\n50\r\n 40\r\n25.9\r\n"
      "  0\r\nARC\r\n 10\r\n1\r\n 20\r\n2\r\n 40\r\n3\r\n 50\r\n0\r\n 51\r\n90\r\n"
      "  0\r\nTEXT\r\n 10\r\n5\r\n 20\r\n10\r\n  1\r\nHELLO\r\n"
      "  0\r\nSOLID\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n100\r\n 21\r\n0\r\n 12\r\n0\r\n 22\r\n100\r\n"
      "  0\r\nPOINT\r\n 10\r\n-3.5\r\n 20\r\n250\r\n"
      "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  EXPECT_EQ(writeDosDrawing(shapes), expected);
}

TEST(Preparation, ValueLinesThatReadLikeKindsNeverReachTheOutput) {
  // A layer named LINE, a text TEXT, a hatch pattern SOLID: only the six kinds' own names stand
  // after a code 0 in the output.
  const std::string input = testing::drawingWith(
      {{0, "LINE"}, {8, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
       {0, "TEXT"}, {8, "TEXT"}, {10, "0"}, {20, "0"}, {1, "SOLID"},
       {0, "HATCH"}, {2, "SOLID"}, {70, "1"}, {91, "0"}});
  const Prepared prepared = prepare(input, {});
  // The search starts behind the first LINE, the entity's own name, so it would find a layer name
  // that had been copied to the output.
  EXPECT_EQ(prepared.drawing.find("\r\nLINE\r\n", prepared.drawing.find("LINE") + 4), std::string::npos);
  EXPECT_NE(prepared.drawing.find("  1\r\nSOLID\r\n"), std::string::npos);  // the text's value
  EXPECT_EQ(prepared.report.written.at("LINE"), 1u);
}

TEST(Preparation, TheReportWarnsOfWhatFreePascalCannotCompile) {
  const std::string far = testing::drawingWith(
      {{0, "LINE"}, {10, "12345678"}, {20, "0"}, {11, "1"}, {21, "1"}});
  EXPECT_NE(reportText(prepare(far, {})).find("note: coordinates of 10 million or more"),
            std::string::npos);
  // With fit the coordinates are scaled to the screen before the report judges them, so the same
  // drawing gets no note.
  PrepOptions fit;
  fit.fit = true;
  EXPECT_EQ(reportText(prepare(far, fit)).find("note:"), std::string::npos);
}

TEST(Fit, TheDrawingFillsTheScreenBox) {
  const std::string input = testing::drawingWith(
      {{0, "LINE"}, {10, "-100"}, {20, "-50"}, {11, "900"}, {21, "50"},
       {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "10"}});
  PrepOptions options;
  options.fit = true;
  const Prepared prepared = prepare(input, options);
  // Width 1000 to 639 (height 100 would allow 2.36): scale 0.639, the lower left at 0,0.
  EXPECT_NE(prepared.drawing.find(" 10\r\n0\r\n 20\r\n0\r\n 11\r\n639\r\n 21\r\n63.9\r\n"),
            std::string::npos);
  // The circle lies within the line's extent and does not change the scale; its radius follows it,
  // 10 * 0.639 = 6.39.
  EXPECT_NE(prepared.drawing.find(" 40\r\n6.39\r\n"), std::string::npos);
}

TEST(ScreenFill, SmallTrianglesAreOutlined) {
  EXPECT_TRUE(fillStaysInside({computedPoint(0, 0), computedPoint(100, 0), computedPoint(0, 100)}));
  EXPECT_FALSE(fillStaysInside({computedPoint(0, 0), computedPoint(3, 0), computedPoint(0, 3)}));
  // Three points on one line enclose no area, and this counts as staying inside.
  EXPECT_TRUE(fillStaysInside({computedPoint(0, 0), computedPoint(5, 5), computedPoint(10, 10)}));
  std::vector<Shape> shapes{SolidShape{computedPoint(0, 0), computedPoint(2, 0), computedPoint(0, 2)}};
  Report report;
  // The shapes are changed in place: the one triangle gives way to three, one for each side, and
  // the report counts the lost fill once under SOLID.
  outlineUnsafeSolids(shapes, report);
  EXPECT_EQ(shapes.size(), 3u);
  EXPECT_EQ(report.kinds["SOLID"].skipped.begin()->second, 1u);
}

TEST(OutputName, ShortUpperCaseNames) {
  // The folder and the last extension go, then all but usable characters, and what is left is cut
  // to eight. "a.b.c" loses ".c" and joins to AB. A dot at the very start begins no extension, so
  // ".dxf" gives DXF. The bytes of accented letters are dropped, and a name with nothing usable
  // gives an empty result for the caller to handle.
  EXPECT_EQ(defaultOutputName("plan.dxf"), "PLAN.DXF");
  EXPECT_EQ(defaultOutputName("/some/where/Summing Centroids v2.dxf"), "SUMMINGC.DXF");
  EXPECT_EQ(defaultOutputName("libredwg-r2.6-entities.dxf"), "LIBREDWG.DXF");
  EXPECT_EQ(defaultOutputName("a.b.c"), "AB.DXF");
  EXPECT_EQ(defaultOutputName(".dxf"), "DXF.DXF");
  EXPECT_EQ(defaultOutputName("\xC3\xA9t\xC3\xA9.dxf"), "T.DXF");
  EXPECT_EQ(defaultOutputName("+++.dxf"), "");
}

TEST(OutputName, WhatTheConvertersUserTypes) {
  struct Case {
    std::vector<std::string> folder;
    std::string file, listed, typed;
  };
  // A name that fits eight and three is only put in upper case; others get six characters, a tilde
  // and a number. long-nail.dxf sorts before long-name.dxf and takes number 1, leaving 2. The
  // typed name lacks .DXF, so a file with another extension has none to type.
  const Case cases[] = {
      {{}, "PLAN.DXF", "PLAN.DXF", "PLAN"},
      {{"plan.dxf"}, "plan.dxf", "PLAN.DXF", "PLAN"},
      {{}, "long-name.dxf", "LONG-N~1.DXF", "LONG-N~1"},
      {{"long-nail.dxf"}, "long-name.dxf", "LONG-N~2.DXF", "LONG-N~2"},  // numbered in byte order
      {{}, "plan.txt.dxf", "PLANTX~1.DXF", "PLANTX~1"},
      {{}, "PLAN.TXT", "PLAN.TXT", ""},
      {{}, "A B .DXF", "A B .DXF", "\"A B \""},  // a blank at the end is kept by quoting
  };
  for (const Case& c : cases) {
    const ConverterName name = converterNameOf(c.folder, c.file);
    EXPECT_EQ(name.listed, c.listed) << c.file;
    EXPECT_EQ(name.typed, c.typed) << c.file;
  }
}

TEST(OutputName, WhichCaseTwinTheConverterOpens) {
  CaseTwins twins = caseTwins({"plan.dxf", "PLAN.DXF", "other.dxf"}, "PLAN.DXF");
  // The twins are the names that differ only in case, in byte order, where capitals come before
  // small letters.
  EXPECT_EQ(twins.names, (std::vector<std::string>{"PLAN.DXF", "plan.dxf"}));
  EXPECT_EQ(twins.opened, "PLAN.DXF");
  twins = caseTwins({"plan.dxf", "Plan.dxf"}, "plan.dxf");
  EXPECT_EQ(twins.opened, "Plan.dxf");  // no upper-case name: the first in byte order
}

TEST(CommandLine, OptionsAndUsageErrors) {
  CommandLine line = parseCommandLine({"--fit", "-q", "--tolerance=0.5", "in.dxf", "OUT.DXF"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(line.prep.fit);
  EXPECT_TRUE(line.quiet);
  EXPECT_EQ(line.prep.tolerance, 0.5);
  EXPECT_EQ(line.input, "in.dxf");
  EXPECT_EQ(line.output, "OUT.DXF");
  // A value may follow its option as the next argument, so "2" is not taken for the input. After
  // "--" nothing is an option, which lets a file name begin with a dash.
  line = parseCommandLine({"--tolerance", "2", "--no-explode", "-f", "--", "-odd.dxf"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_FALSE(line.prep.explode);
  EXPECT_TRUE(line.force);
  EXPECT_EQ(line.input, "-odd.dxf");
  EXPECT_EQ(parseCommandLine({}).error, "no INPUT drawing given");
  EXPECT_EQ(parseCommandLine({"--tolerance=-1", "a"}).error, "the tolerance must be a positive number: '-1'");
  EXPECT_EQ(parseCommandLine({"--frobnicate", "a"}).error, "unknown option '--frobnicate'");
  EXPECT_EQ(parseCommandLine({"a", "b", "c"}).error, "too many arguments: 'c'");
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
}

TEST(CommandLine, Jobs) {
  // 0 means that no number was given; it cannot be mistaken for a choice, since the option accepts
  // only 1 to 64.
  EXPECT_EQ(parseCommandLine({"a"}).prep.jobs, 0U);
  for (const auto& [arguments, jobs] : std::vector<std::pair<std::vector<std::string>, std::size_t>>{
           {{"--jobs=1", "a"}, 1}, {{"--jobs", "4", "a"}, 4}, {{"-j", "64", "a"}, 64}}) {
    const CommandLine line = parseCommandLine(arguments);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.prep.jobs, jobs);
    EXPECT_EQ(line.input, "a");
  }
  // substr(7) cuts off "--jobs=" and leaves the value that the message quotes, which for the last
  // case is empty.
  for (const char* bad : {"--jobs=0", "--jobs=65", "--jobs=-2", "--jobs=many", "--jobs="})
    EXPECT_EQ(parseCommandLine({bad, "a"}).error,
              "the jobs must be a whole number from 1 to 64: '" + std::string(bad).substr(7) + "'")
        << bad;
  // A value option at the very end is an error of its own and is not passed over.
  EXPECT_EQ(parseCommandLine({"a", "-j"}).error, "option '-j' needs a value");
}

}  // namespace
}  // namespace quilmar::prep
