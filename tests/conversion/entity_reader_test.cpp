// The six readers, through whole in-process runs of the converter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/in_process_run.h"
#include "support/report_line.h"

namespace quilmar {
namespace {

using Lines = std::vector<std::string>;

// What a run leaves behind: the statements of its program, and its printed output, where a failure
// report is found.
struct Converted {
  Lines statements;
  std::string output;
};

// The exit code is 0 even when a run fails, so a failure shows only in the output.
Converted convert(const std::string& drawing) {
  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF", drawing);
  EXPECT_EQ(run.run(), 0);
  return {run.statements(), run.output()};
}

// Drops the output, so a test that expects a report calls convert itself.
Lines statementsOf(const Lines& entityLines) {
  return convert(drawingWithEntities(entityLines)).statements;
}

// The SOLID is drawn from its first three corners; " 13" and " 23" play no part. Its fill point is
// their mean: (0 + 100 + 0) / 3 gives 33 and (199 + 199 + 115) / 3 gives 171. TEXT counts from 191
// instead of 199, so a y of 10 gives 183.
TEST(EntityReader, WorkedExamples) {
  const std::pair<Lines, Lines> cases[] = {
      {{"  0", "LINE", " 10", "10.0", " 20", "20.0", " 11", "110.5", " 21", "100.0"},
       {"  line( 10, 183, 110, 115 );"}},
      {{"  0", "CIRCLE", " 10", "50", " 20", "50", " 40", "25.9"}, {"  circle( 50, 157, 25 );"}},
      {{"  0", "ARC", " 10", "50", " 20", "50", " 40", "20", " 50", "0", " 51", "90"},
       {"  arc( 50, 157, 0, 90, 20);"}},
      {{"  0", "TEXT", " 10", "5", " 20", "10", "  1", "HELLO"}, {"  OutTextXY( 5, 183,'HELLO');"}},
      {{"  0", "SOLID", " 10", "0", " 20", "0", " 11", "100", " 21", "0", " 12", "0", " 22", "100",
        " 13", "0", " 23", "100"},
       {"  line( 0, 199, 100, 199 );", "  line( 100, 199, 0, 115 );", "  line( 0, 115, 0, 199 );",
        "  FloodFill( 33, 171,15 );"}},
      {{"  0", "POINT", " 10", "-3.5", " 20", "250"}, {"  PutPixel(-4,-11, 15 );"}},
  };
  for (const auto& [entity, statements] : cases) {
    EXPECT_EQ(statementsOf(entity), statements) << entity[1];
  }
}

// The LINE takes " 11" before " 20" and skips the layer, colour and z values. Its " 21" has to
// stay last, since that code completes it.
TEST(EntityReader, CodesComeInAnyOrderAndOthersAreDropped) {
  EXPECT_EQ(statementsOf({"  0", "LINE", "  5", "2F", "  8", "WALLS", " 62", "     1", " 10", "1",
                          " 11", "2", " 30", "0.0", " 20", "3", " 31", "0.0", " 21", "4"}),
            Lines{"  line( 1, 197, 2, 196 );"});
  // Value lines that read like codes are taken as codes: " 10" here is the layer's name.
  EXPECT_EQ(statementsOf({"  0", "CIRCLE", "  8", " 10", "7", " 20", "0", " 40", "1"}),
            Lines{"  circle( 7, 199, 1 );"});
}

// The readers share one set of slots that is not cleared between entities, so a code left out
// takes whatever an earlier entity stored. The ARC below also takes its radius, 3, from the
// CIRCLE.
TEST(EntityReader, SlotsKeepTheirValuesAcrossEntities) {
  // The first LINE of the run has no " 10": its slot is still empty.
  EXPECT_EQ(statementsOf({"  0", "LINE", " 20", "0", " 11", "5", " 21", "0"}),
            Lines{"  line(, 199, 5, 199 );"});
  // A POINT writes x2 and y2, which a following LINE without " 11" uses.
  EXPECT_EQ(statementsOf({"  0", "POINT", " 10", "42", " 20", "0", "  0", "LINE", " 10", "1",
                          " 20", "1", " 21", "2"}),
            (Lines{"  PutPixel( 42, 199, 15 );", "  line( 1, 199, 42, 198 );"}));
  // A CIRCLE's centre is an ARC's centre when the ARC has none.
  EXPECT_EQ(statementsOf({"  0", "CIRCLE", " 10", "9", " 20", "10", " 40", "3", "  0", "ARC",
                          " 50", "0", " 51", "180"}),
            (Lines{"  circle( 9, 191, 3 );", "  arc( 9, 191, 0, 180, 3);"}));
}

// Until then each repeated code overwrites its slot: x1 goes from 1 to 3 to 5. The CIRCLE and the
// SOLID give no statements of their own.
TEST(EntityReader, AReaderEndsOnlyAtItsCompletingCode) {
  // The LINE has no " 21": it reads through the CIRCLE and is completed by the SOLID's " 21".
  EXPECT_EQ(statementsOf({"  0", "LINE", " 10", "1", " 20", "0", " 11", "2", "  0", "CIRCLE",
                          " 10", "3", " 20", "0", " 40", "4", "  0", "SOLID", " 10", "5", " 20",
                          "0", " 11", "6", " 21", "10"}),
            Lines{"  line( 5, 199, 6, 191 );"});
}

// Codes are compared with their leading blanks, so "10" is not " 10". The LINE is never completed
// and reading goes on until the file runs out.
TEST(EntityReader, LeftJustifiedCodesAreNeverRecognised) {
  const Converted converted =
      convert(drawingWithEntities({"0", "LINE", "10", "1", "20", "1", "11", "2", "21", "2"}));
  EXPECT_TRUE(converted.statements.empty());
  // Without a report the message is empty, so the comparison fails instead of reading a missing
  // value.
  EXPECT_EQ(lastReportLine(converted.output).value_or(ReportLine{}).message,
            "Input past end of file");
}

// Text that is no number, such as abc or blanks alone, counts as zero too. A slot set from an
// empty line prints 0, unlike a slot never set, which prints nothing.
TEST(EntityReader, EmptyValueLinesAreZero) {
  EXPECT_EQ(statementsOf({"  0", "LINE", " 10", "", " 20", "", " 11", "abc", " 21", "   "}),
            Lines{"  line( 0, 199, 0, 199 );"});
  EXPECT_EQ(statementsOf({"  0", "TEXT", " 10", "", " 20", "", "  1", ""}),
            Lines{"  OutTextXY( 0, 191,'');"});
}

TEST(EntityReader, HugeValuesOverflowWhereTheyLeaveTheSingleRange) {
  // Scaling brings 4E+38 down to 3.372E+38, which a single can hold; the 199 is lost in its
  // precision. As an x value the same number is not scaled and overflows.
  EXPECT_EQ(statementsOf({"  0", "POINT", " 10", "0", " 20", "4E+38"}),
            Lines{"  PutPixel( 0,-3.372E+38, 15 );"});
  for (const Lines& entity : {Lines{"  0", "POINT", " 10", "4E+38", " 20", "0"},
                              Lines{"  0", "POINT", " 10", "0", " 20", "4.1E+38"}}) {
    const Converted converted = convert(drawingWithEntities(entity));
    EXPECT_TRUE(converted.statements.empty());
    EXPECT_EQ(lastReportLine(converted.output).value_or(ReportLine{}).message, "Overflow")
        << converted.output;
  }
  // The mismatch arises at the value itself, before the POINT has its " 20".
  const Converted mismatch = convert(drawingWithEntities({"  0", "POINT", " 10", "1.5%"}));
  EXPECT_EQ(lastReportLine(mismatch.output).value_or(ReportLine{}).message, "Type mismatch");
}

// A quote is doubled and a control character becomes # and its code outside the quotes, so a lone
// tab leaves an empty literal on either side. Bytes above 127 stay as they are. The last case
// shows that quotes in a drawing cannot end the literal and add Pascal code.
TEST(EntityReader, TextsBecomePascalLiteralsWithTheirBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"IT'S", "'IT''S'"},
      {"  two  blanks  ", "'  two  blanks  '"},
      {std::string("A\x1B[2J"), "'A'#27'[2J'"},
      {std::string("\t"), "''#9''"},
      {std::string("caf\xE9"), std::string("'caf\xE9'")},
      {"');halt;('", "''');halt;('''"},
  };
  for (const auto& [text, literal] : cases) {
    EXPECT_EQ(statementsOf({"  0", "TEXT", " 10", "5", " 20", "10", "  1", text}),
              Lines{"  OutTextXY( 5, 183," + literal + ");"})
        << text;
  }
}

// All three corners have y 199, so the outline encloses no area. A flood fill started there would
// have no border to hold it.
TEST(EntityReader, SolidOnOneLineIsOutlinedButNotFilled) {
  EXPECT_EQ(statementsOf({"  0", "SOLID", " 10", "0", " 20", "0", " 11", "10", " 21", "0", " 12",
                          "20", " 22", "0"}),
            (Lines{"  line( 0, 199, 10, 199 );", "  line( 10, 199, 20, 199 );",
                   "  line( 20, 199, 0, 199 );"}));
}

}  // namespace
}  // namespace quilmar
