// The whole program in-process on the injected file system, where faults can be placed
// exactly: a disk that fills part way through, and a second failure while the end sequence
// closes the channels.
#include <gtest/gtest.h>

#include <string>

#include "run_converter.h"
#include "support/fake_file_system.h"
#include "support/program_texts.h"
#include "support/report_line.h"
#include "support/scripted_console.h"

namespace quilmar {
namespace {

using platform::Fault;

// A drawing of `count` points, cut off after them when `cut`, and the statements they make.
std::string pointDrawing(int count, bool cut) {
  std::string bytes = crlf({"  0", "SECTION", "  2", "ENTITIES"});
  for (int k = 0; k < count; ++k) {
    bytes += crlf({"  0", "POINT", " 10", std::to_string(k) + ".0", " 20", "0.0"});
  }
  return cut ? bytes : bytes + crlf({"  0", "ENDSEC", "  0", "EOF"});
}
std::string pointStatements(int count) {
  std::string bytes;
  for (int k = 0; k < count; ++k) bytes += "  PutPixel( " + std::to_string(k) + ", 199, 15 );\r\n";
  return bytes;
}

// The whole program, PLAN typed; returns the exit status.
int runProgram(FakeFileSystem& files, ScriptedConsole& scripted) {
  return runConverter(files, scripted.console()).exitStatus;
}

TEST(FailureEnd, SecondFailureWhileClosingIsReportedAtTheSameAddress) {
  const struct {
    bool failingWrite;
    std::string second;
  } cases[] = {{true, "Disk full"}, {false, "Device I/O error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    FakeFileSystem files;
    files.setCurrentDirectory("/WORK");
    // The header and the statements are still in the program's block when the drawing ends.
    files.addFile("/WORK/PLAN.DXF", pointDrawing(3, true));
    if (c.failingWrite) {
      files.failWrite(1, Fault::StorageFull);
    } else {
      files.failClose(2, Fault::DeviceIo);  // the second close is the program file's
    }
    ScriptedConsole scripted(files);
    scripted.type("PLAN\r");
    scripted.gap();
    scripted.gap();
    scripted.type("x");
    EXPECT_EQ(runProgram(files, scripted), 0);

    std::vector<std::pair<std::string, std::string>> reports;
    int prompts = 0;
    for (int row = 1; row <= 25; ++row) {
      const std::string text = scripted.row(row);
      if (auto report = parseReportLine(text)) reports.emplace_back(report->message, report->address());
      if (text == "Hit any key to return to system") ++prompts;
    }
    ASSERT_EQ(reports.size(), 2u) << scripted.screenText();
    EXPECT_EQ(reports[0].first, "Input past end of file");
    EXPECT_EQ(reports[1].first, c.second);
    EXPECT_EQ(reports[0].second, reports[1].second);
    EXPECT_EQ(prompts, 1) << scripted.screenText();
    EXPECT_TRUE(scripted.terminal().script().empty());  // the one key answered the one prompt
    EXPECT_EQ(files.openHandles(), 0u);
    if (c.failingWrite) {
      // The block that held every line was lost, and no half line stays behind.
      EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "");
    } else {
      EXPECT_TRUE(files.contents("/WORK/PLAN.PAS").ends_with(pointStatements(3)));
    }
  }
}

// The disk fills while the statements are written (the injected platform's full disk, for
// where no small file system can be mounted): 61, and the file holds whole lines only.
TEST(FailureEnd, DiskFullLeavesWholeLinesOnly) {
  const struct {
    int call;
    bool partly;  // the system takes part of the block before it is full
  } cases[] = {{2, false}, {3, true}, {4, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    FakeFileSystem files;
    files.setCurrentDirectory("/WORK");
    files.addFile("/WORK/PLAN.DXF", pointDrawing(200, false));
    if (c.partly) {
      files.shortWrite(c.call, 300);
    } else {
      files.failWrite(c.call, Fault::StorageFull);
    }
    ScriptedConsole::Options redirected;
    redirected.inputIsTerminal = redirected.outputIsTerminal = false;
    redirected.input = "PLAN\r";
    ScriptedConsole scripted(files, redirected);
    EXPECT_EQ(runProgram(files, scripted), 0);

    const auto report = finalReport(scripted.output());
    ASSERT_TRUE(report) << scripted.output();
    EXPECT_EQ(report->message, "Disk full");
    EXPECT_TRUE(scripted.output().substr(0, report->start).ends_with("\r\n\r\n"));
    const std::string program = files.contents("/WORK/PLAN.PAS");
    const std::size_t kept = program.size();
    // Blocks before the lost one, cut back to the last line end in them.
    const std::size_t taken = static_cast<std::size_t>(c.call - 1) * kBlockSize + (c.partly ? 300 : 0);
    EXPECT_LE(kept, taken);
    EXPECT_GT(kept + 40, taken);  // no more than the part of one statement is given up
    ASSERT_TRUE(program.ends_with(");\r\n")) << program;
    const std::string body = program.substr(program.find("  PutPixel("));
    EXPECT_EQ(body, pointStatements(200).substr(0, body.size()));
  }
}

}  // namespace
}  // namespace quilmar
