// The offsets of the reports, pinned. An offset is a digest of the failing call's file, line and
// column, so these fail when a call of the conversion moves (a line added above it in its file,
// a file renamed): old reports and new ones must keep naming the same place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/in_process_run.h"
#include "support/report_line.h"

namespace quilmar {
namespace {

using Lines = std::vector<std::string>;

struct Case {
  const char* what;
  std::string drawing;  // empty: no drawing at all
  std::string typed;
  std::function<void(FakeFileSystem&)> faults;
  const char* message;
  // The column of a call differs between the compilers, and so do the offsets.
  struct {
    const char* gcc;
    const char* clang;
  } offset;
};

std::string entities(const Lines& lines) {
  Lines all{"  0", "SECTION", "  2", "ENTITIES"};
  all.insert(all.end(), lines.begin(), lines.end());
  return crlf(all);
}

std::string manyPoints(int count) {
  Lines lines;
  for (int i = 0; i < count; ++i) {
    for (const char* line : {"  0", "POINT", " 10", "1", " 20", "2"}) lines.emplace_back(line);
  }
  return drawingWithEntities(lines);
}

TEST(FailureAddress, EachKnownFailureKeepsItsOffset) {
  auto none = [](FakeFileSystem&) {};
  const Case cases[] = {
      {"no such drawing", "", "PLAN\r", none, "File not found", {"3C6C", "2E60"}},
      {"cut before an entity's name", entities({"  0"}), "PLAN\r", none, "Input past end of file",
       {"42D4", "466C"}},
      {"cut before a code of LINE", entities({"  0", "LINE", " 10", "1", " 20"}), "PLAN\r", none,
       "Input past end of file", {"2B1E", "A4F4"}},
      {"cut before a value of LINE", entities({"  0", "LINE", " 10", "1", " 20", "2", " 11"}),
       "PLAN\r", none, "Input past end of file", {"CAE0", "1C18"}},
      {"cut in a CIRCLE", entities({"  0", "CIRCLE", " 10", "5"}), "PLAN\r", none,
       "Input past end of file", {"FEB4", "44DE"}},
      {"cut in an ARC", entities({"  0", "ARC", " 40", "5"}), "PLAN\r", none,
       "Input past end of file", {"4714", "DA3A"}},
      {"cut in a TEXT", entities({"  0", "TEXT", "  1"}), "PLAN\r", none,
       "Input past end of file", {"EDE1", "14F4"}},
      {"cut in a SOLID", entities({"  0", "SOLID", " 22"}), "PLAN\r", none,
       "Input past end of file", {"CC68", "4B42"}},
      {"cut in a POINT", entities({"  0", "POINT", " 10", "5"}), "PLAN\r", none,
       "Input past end of file", {"BA95", "3EBF"}},
      {"plain value beyond a single", entities({"  0", "LINE", " 10", "1E40"}), "PLAN\r", none,
       "Overflow", {"63B2", "B19C"}},
      {"vertical value beyond a single", entities({"  0", "LINE", " 20", "1E40"}), "PLAN\r", none,
       "Overflow", {"6DEE", "2D52"}},
      {"integer value out of range", entities({"  0", "LINE", " 10", "40000%"}), "PLAN\r", none,
       "Type mismatch", {"C432", "B613"}},
      {"disk full at the close", manyPoints(1), "PLAN\r",
       [](FakeFileSystem& files) { files.failWrite(1, platform::Fault::StorageFull); }, "Disk full",
       {"5780", "DD3B"}},
      {"disk full in a statement", manyPoints(400), "PLAN\r",
       [](FakeFileSystem& files) { files.failWrite(1, platform::Fault::StorageFull); }, "Disk full",
       {"AD30", "5D45"}},
      {"program file cannot be made", manyPoints(1), "PLAN\r",
       [](FakeFileSystem& files) {
         files.failCreate("/WORK/PLAN.PAS", platform::Fault::AccessDenied);
       },
       "Path/File access error", {"963B", "56FA"}},
  };
  for (const Case& c : cases) {
    InProcessRun run(InProcessRun::redirected(c.typed));
    if (!c.drawing.empty()) run.files().addFile("/WORK/PLAN.DXF", c.drawing);
    c.faults(run.files());
    run.run();
    const auto report = lastReportLine(run.output());
    ASSERT_TRUE(report) << c.what << ": " << run.output();
    EXPECT_EQ(report->message, c.message) << c.what;
#if defined(__clang__)
    EXPECT_EQ(report->offset, c.offset.clang) << c.what;
#else
    EXPECT_EQ(report->offset, c.offset.gcc) << c.what;
#endif
  }
}

}  // namespace
}  // namespace quilmar
