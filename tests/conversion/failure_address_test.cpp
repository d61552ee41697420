// The offsets of the reports, pinned: those release 1.0 printed, which reports of old drawings
// keep naming, on every compiler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/in_process_run.h"
#include "support/report_line.h"

namespace quilmar {
namespace {

using Lines = std::vector<std::string>;

// One run and the report it must end with: the drawing, the typed line and the faults go in;
// message and offset are compared with the last report line of the output. The offset is text,
// four capital hex digits.
struct Case {
  const char* what;
  std::string drawing;  // empty: no drawing at all
  std::string typed;
  // Called after the drawing is added and before the run starts.
  std::function<void(FakeFileSystem&)> faults;
  const char* message;
  const char* offset;
};

// Opens the ENTITIES section and never closes it, so the input ends right after the last of
// `lines`. That is how a case picks the read that fails: entities({"  0"}) ends where an entity's
// name is due.
std::string entities(const Lines& lines) {
  Lines all{"  0", "SECTION", "  2", "ENTITIES"};
  all.insert(all.end(), lines.begin(), lines.end());
  return crlf(all);
}

// Each point takes six lines, so 400 points make 2400. The count separates the two disk-full cases
// below: with the same fault, one point fails at the close, 400 already in a statement.
std::string manyPoints(int count) {
  Lines lines;
  for (int i = 0; i < count; ++i) {
    for (const char* line : {"  0", "POINT", " 10", "1", " 20", "2"}) lines.emplace_back(line);
  }
  return drawingWithEntities(lines);
}

TEST(FailureAddress, EachKnownFailureKeepsItsOffset) {
  // A std::function left empty would throw when called, so cases without a fault pass this one
  // that does nothing.
  auto none = [](FakeFileSystem&) {};
  // Numbers are chosen just by range: 1E40 lies beyond the largest single, about 3.4E38, and 40000
  // beyond 32767, the largest 16-bit integer.
  const Case cases[] = {
      {"no such drawing", "", "PLAN\r", none, "File not found", "3C6C"},
      {"cut before an entity's name", entities({"  0"}), "PLAN\r", none, "Input past end of file",
       "42D4"},
      {"cut before a code of LINE", entities({"  0", "LINE", " 10", "1", " 20"}), "PLAN\r", none,
       "Input past end of file", "2B1E"},
      {"cut before a value of LINE", entities({"  0", "LINE", " 10", "1", " 20", "2", " 11"}),
       "PLAN\r", none, "Input past end of file", "CAE0"},
      {"cut in a CIRCLE", entities({"  0", "CIRCLE", " 10", "5"}), "PLAN\r", none,
       "Input past end of file", "FEB4"},
      {"cut in an ARC", entities({"  0", "ARC", " 40", "5"}), "PLAN\r", none,
       "Input past end of file", "4714"},
      {"cut in a TEXT", entities({"  0", "TEXT", "  1"}), "PLAN\r", none,
       "Input past end of file", "EDE1"},
      {"cut in a SOLID", entities({"  0", "SOLID", " 22"}), "PLAN\r", none,
       "Input past end of file", "CC68"},
      {"cut in a POINT", entities({"  0", "POINT", " 10", "5"}), "PLAN\r", none,
       "Input past end of file", "BA95"},
      {"plain value beyond a single", entities({"  0", "LINE", " 10", "1E40"}), "PLAN\r", none,
       "Overflow", "63B2"},
      {"vertical value beyond a single", entities({"  0", "LINE", " 20", "1E40"}), "PLAN\r", none,
       "Overflow", "6DEE"},
      {"integer value out of range", entities({"  0", "LINE", " 10", "40000%"}), "PLAN\r", none,
       "Type mismatch", "C432"},
      {"disk full at the close", manyPoints(1), "PLAN\r",
       [](FakeFileSystem& files) { files.failWrite(1, platform::Fault::StorageFull); }, "Disk full",
       "5780"},
      {"disk full in a statement", manyPoints(400), "PLAN\r",
       [](FakeFileSystem& files) { files.failWrite(1, platform::Fault::StorageFull); }, "Disk full",
       "AD30"},
      {"program file cannot be made", manyPoints(1), "PLAN\r",
       [](FakeFileSystem& files) {
         // The typed name PLAN leads to both /WORK/PLAN.DXF and /WORK/PLAN.PAS; the fault is on
         // the second, so the drawing itself stays readable.
         files.failCreate("/WORK/PLAN.PAS", platform::Fault::AccessDenied);
       },
       "Path/File access error", "963B"},
  };
  // Every case gets a run of its own, so its files and faults can't reach the next one.
  for (const Case& c : cases) {
    InProcessRun run(InProcessRun::redirected(c.typed));
    // An empty text adds no file at all, because the case expects a missing drawing, not one of
    // zero length.
    if (!c.drawing.empty()) run.files().addFile("/WORK/PLAN.DXF", c.drawing);
    c.faults(run.files());
    run.run();
    const auto report = lastReportLine(run.output());
    // ASSERT, not EXPECT: the lines below dereference the report. A run without one therefore ends
    // the whole test, and the remaining cases are not tried.
    ASSERT_TRUE(report) << c.what << ": " << run.output();
    EXPECT_EQ(report->message, c.message) << c.what;
    EXPECT_EQ(report->offset, c.offset) << c.what;
  }
}

}  // namespace
}  // namespace quilmar
