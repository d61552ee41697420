// The real program with standard input and output redirected: bytes in, bytes out.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "e2e/program_runner.h"
#include "support/program_texts.h"
#include "support/report_line.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

// What PLAN.DXF converts to, expected both on the console and, between header and trailer, in
// PLAN.PAS. A quote within a text is doubled, as in IT''S.
const std::string kPlanStatements = crlf({
    "  line( 10, 183, 110, 115 );",
    "  circle( 50, 157, 25 );",
    "  arc( 50, 157, 0, 90, 20);",
    "  OutTextXY( 5, 183,'HELLO');",
    "  line( 0, 199, 100, 199 );",
    "  line( 100, 199, 0, 115 );",
    "  line( 0, 115, 0, 199 );",
    "  FloodFill( 33, 171,15 );",
    "  PutPixel(-4,-11, 15 );",
    "  OutTextXY( 120, 166,'IT''S A PLAN');",
});

// The part of standard output before the free-space figure, and the part after it.
void expectListingAndRest(const std::string& output, const std::string& beforeFigure,
                          const std::string& afterFigure) {
  // A failed ASSERT leaves only this helper, so the calling test still goes on to check the
  // generated file.
  ASSERT_EQ(output.substr(0, beforeFigure.size()), beforeFigure);
  const std::string rest = output.substr(beforeFigure.size());
  std::smatch match;
  // The figure depends on the disk, so only its form is checked. The anchor makes it follow the
  // listing directly, and the match length then cuts it off.
  ASSERT_TRUE(std::regex_search(rest, match, std::regex("^ [0-9]+ Bytes free\r\n"))) << rest;
  EXPECT_EQ(rest.substr(static_cast<std::size_t>(match.length(0))), afterFigure);
}

// Each test gets a fresh WORK folder holding only what the test puts there, so listings and file
// counts can be compared exactly.
class RedirectedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = folder_.path() / "WORK";
    fs::create_directory(work_);
  }
  void copyExample(const std::string& name) { fs::copy_file(kExamples / name, work_ / name); }

  TempFolder folder_;
  fs::path work_;
};

TEST_F(RedirectedRun, ConvertsThePlanByteForByte) {
  for (auto name : {"HOUSE.DXF", "PLAN.DXF", "SITE.DXF"}) copyExample(name);
  const ProgramResult result = runQuilmar(work_, "PLAN\r");
  EXPECT_EQ(result.exitStatus, 0);
  // A listed name is padded to eight characters, then comes .DXF and six spaces. The typed name is
  // echoed although there is no terminal.
  expectListingAndRest(
      result.output,
      crlf({dosDirectory(work_), "HOUSE   .DXF      PLAN    .DXF      SITE    .DXF      "}),
      "\r\nFILE WITHOUT EXTENSION : ? PLAN\r\n" + kPlanStatements + " \r\nTHE END\r\n");
  EXPECT_EQ(readFile(work_ / "PLAN.PAS"),
            "program PLAN;\r\n" + kHeaderAfterName + kPlanStatements + kTrailer);
}

TEST_F(RedirectedRun, LowerCaseNameOpensTheDrawingAndKeepsItsCaseInTheProgramLine) {
  copyExample("PLAN.DXF");
  const ProgramResult result = runQuilmar(work_, "plan\r");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.output.find("THE END\r\n"), std::string::npos);
  // The file name is in upper case whatever was typed; only the program line keeps "plan".
  EXPECT_EQ(readFile(work_ / "PLAN.PAS"),
            "program plan;\r\n" + kHeaderAfterName + kPlanStatements + kTrailer);
}

TEST_F(RedirectedRun, NameWithASubFolderConvertsThere) {
  // The listed folder needs a drawing of its own, because without one the program ends before it
  // asks for a name.
  copyExample("PLAN.DXF");
  fs::create_directory(work_ / "SUB");
  fs::copy_file(kExamples / "PLAN.DXF", work_ / "SUB" / "PLAN.DXF");
  const ProgramResult result = runQuilmar(work_, "SUB\\PLAN\r");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(fs::exists(work_ / "PLAN.PAS"));
  // The program line carries the bare name, without the sub-folder.
  EXPECT_EQ(readFile(work_ / "SUB" / "PLAN.PAS"),
            "program PLAN;\r\n" + kHeaderAfterName + kPlanStatements + kTrailer);
}

// The output ends with a failure report: the message, the module name and the address in four
// and four hex digits. It starts on a new line, so after a finished line it follows an empty one.
bool endsWithReport(const std::string& output, const std::string& message,
                    const std::string& before = "\r\n\r\n") {
  // The text ahead of report->start must end in `before`. By default that is the end of a finished
  // line plus the report's own line break; a report that interrupts an unfinished line needs
  // another value.
  const auto report = finalReport(output);
  return report && report->message == message &&
         output.substr(0, report->start).ends_with(before);
}

// Failures exit with status 0 too, so the report at the end of the output is what shows them.
TEST_F(RedirectedRun, MissingDrawingReportsFileNotFoundAndLeavesTheProgramAlone) {
  copyExample("PLAN.DXF");
  writeFile(work_ / "GONE.PAS", "earlier program\r\n");
  // The time shows up a rewrite even if it left the same bytes.
  const auto before = fs::last_write_time(work_ / "GONE.PAS");
  const ProgramResult result = runQuilmar(work_, "GONE\r");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(endsWithReport(result.output, "File not found")) << result.output;
  EXPECT_EQ(readFile(work_ / "GONE.PAS"), "earlier program\r\n");
  EXPECT_EQ(fs::last_write_time(work_ / "GONE.PAS"), before);
}

TEST_F(RedirectedRun, BadNamesReportBadFileNameAndWriteNothing) {
  copyExample("PLAN.DXF");
  // An empty name, a name with its extension, and nine characters where a short name holds eight.
  for (const std::string typed : {"", "PLAN.DXF", "ABCDEFGHI"}) {
    const ProgramResult result = runQuilmar(work_, typed + "\r");
    EXPECT_EQ(result.exitStatus, 0) << typed;
    EXPECT_TRUE(endsWithReport(result.output, "Bad file name")) << typed;
    // The one entry is PLAN.DXF, so no output file was created under any name.
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1) << typed;
  }
}

TEST_F(RedirectedRun, FolderWithoutDrawingsEndsInTheListing) {
  // A file with another extension does not count as a drawing, so the prompt never appears.
  writeFile(work_ / "NOTES.TXT", "not a drawing\r\n");
  const ProgramResult result = runQuilmar(work_, "PLAN\r");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output.find("FILE WITHOUT EXTENSION"), std::string::npos);
  EXPECT_EQ(result.output.substr(0, dosDirectory(work_).size() + 2), dosDirectory(work_) + "\r\n");
  EXPECT_TRUE(endsWithReport(result.output, "File not found")) << result.output;
}

TEST_F(RedirectedRun, DrawingCutOffAfterEntitiesKeepsHeaderAndStatements) {
  // The file stops inside the LINE, after its first coordinate. The complete POINT before it is
  // kept, with y 0.0 landing on row 199, while the LINE and the trailer are absent.
  writeFile(work_ / "CUT.DXF",
            crlf({"  0", "SECTION", "  2", "ENTITIES", "  0", "POINT", " 10", "1.0", " 20",
                  "0.0", "  0", "LINE", " 10", "2.0"}));
  const ProgramResult result = runQuilmar(work_, "CUT\r");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(endsWithReport(result.output, "Input past end of file"))
      << result.output;
  EXPECT_EQ(readFile(work_ / "CUT.PAS"),
            "program CUT;\r\n" + kHeaderAfterName + "  PutPixel( 1, 199, 15 );\r\n");
}

TEST_F(RedirectedRun, EmptyInputEndsWithInputPastEnd) {
  copyExample("PLAN.DXF");
  const ProgramResult result = runQuilmar(work_, "");
  EXPECT_EQ(result.exitStatus, 0);
  // The report breaks into the unfinished prompt line, so one line break precedes it instead of
  // two.
  EXPECT_TRUE(
      endsWithReport(result.output, "Input past end of file", ": ? \r\n"))
      << result.output;
  EXPECT_FALSE(fs::exists(work_ / "PLAN.PAS"));
}

}  // namespace
}  // namespace quilmar::e2e
