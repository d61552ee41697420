// The shared reader of report lines, which the tests of failures lean on.
#include "support/report_line.h"

#include <gtest/gtest.h>

namespace quilmar {
namespace {

// The parser works back from the end of the line: the last nine characters must be the address,
// with the fixed middle text right before them, and what is left is the message.
TEST(ReportLine, TakesApartWhatTheProgramWritesAndNothingElse) {
  const auto report = parseReportLine("Disk full in module QUILMAR  at address 2E4B:00CD");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->message, "Disk full");
  EXPECT_EQ(report->area, "2E4B");
  EXPECT_EQ(report->offset, "00CD");
  // Each variant breaks one rule: lower-case hex, a wrong separator, one blank instead of two, a
  // trailing blank, a three-digit offset, and an empty line.
  for (const char* line : {"Disk full in module QUILMAR  at address 2e4b:00CD",
                           "Disk full in module QUILMAR  at address 2E4B-00CD",
                           "Disk full in module QUILMAR at address 2E4B:00CD",
                           "Disk full in module QUILMAR  at address 2E4B:00CD ",
                           "Disk full in module QUILMAR  at address 2E4B:00C", ""}) {
    EXPECT_FALSE(parseReportLine(line)) << line;
  }
}

// Both reports carry the same address, so only message and start tell them apart.
TEST(ReportLine, FindsEveryReportAndTheOneThatEndsTheOutput) {
  const std::string output =
      "THE END\r\n\r\nInput past end of file in module QUILMAR  at address 0001:0002\r\n"
      "\r\nDisk full in module QUILMAR  at address 0001:0002\r\n";
  const auto reports = reportLines(output);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].message, "Input past end of file");
  EXPECT_EQ(reports[1].message, "Disk full");
  const auto last = finalReport(output);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->start, reports[1].start);
  EXPECT_TRUE(output.substr(0, last->start).ends_with("\r\n\r\n"));
  // One byte after the CR LF, or a missing LF, is enough for no final report.
  EXPECT_FALSE(finalReport(output + "x"));
  EXPECT_FALSE(finalReport(output.substr(0, output.size() - 1)));
}

}  // namespace
}  // namespace quilmar
