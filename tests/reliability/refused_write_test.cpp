// Writing the program file fails, in-process on the injected file system: a refused or short
// write at every block, one statement spanning blocks; a cut of an old file that fails; a cut
// back that fails. The file is never left with half a line or with old content in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/text_file.h"
#include "support/in_process_run.h"
#include "support/report_line.h"

namespace quilmar {
namespace {

using platform::Fault;

// Points, then a text whose statement is longer than a block, then points again: the program
// file takes several blocks.
std::string spanningDrawing() {
  std::vector<std::string> entities;
  auto points = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      entities.insert(entities.end(),
                      {"  0", "POINT", " 10", std::to_string(k) + ".0", " 20", "0.0"});
    }
  };
  points(0, 12);
  entities.insert(entities.end(), {"  0", "TEXT", " 10", "5.0", " 20", "10.0", " 40", "2.5", "  1",
                                   std::string(700, 'W')});
  points(12, 40);
  return drawingWithEntities(entities);
}

std::string shortDrawing() {
  return drawingWithEntities({"  0", "POINT", " 10", "1.0", " 20", "2.0"});
}

const std::string kOldProgram = [] {
  std::string bytes;
  for (int k = 0; k < 40; ++k) bytes += "{ OLD CONTENT " + std::to_string(k) + " }\r\n";
  return bytes;
}();

// The message of the report that ends the output, "" when it does not end with one.
std::string reportAtTheEnd(const std::string& output) {
  const auto report = finalReport(output);
  return report ? report->message : "";
}

bool endsWithWholeLine(const std::string& bytes) {
  return bytes.empty() || bytes.ends_with("\r\n");
}

struct Reference {
  std::string program;
  std::vector<std::size_t> writeSizes;
};

Reference normalRun(const std::string& drawing) {
  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF", drawing);
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.output().ends_with("THE END\r\n"));
  return {run.program(), run.files().writeSizes()};
}

TEST(RefusedWrite, AtEveryBlockLeavesWholeLinesOnly) {
  const std::string drawing = spanningDrawing();
  const Reference reference = normalRun(drawing);
  const std::size_t writeCalls = reference.writeSizes.size();
  ASSERT_GE(writeCalls, 4u);  // the closing flush is the last
  const struct {
    Fault fault;
    std::size_t taken;  // taken in part (a short write with no fault when fault is None)
    const char* message;
  } faults[] = {
      {Fault::DeviceIo, 0, "Device I/O error"},
      {Fault::AccessDenied, 0, "Path/File access error"},
      {Fault::DeviceTimeout, 0, "Device timeout"},
      {Fault::DeviceIo, 200, "Device I/O error"},  // taken in part, then refused
      {Fault::StorageFull, 0, "Disk full"},
      {Fault::None, 300, "Disk full"},  // a short write
  };
  for (std::size_t call = 1; call <= writeCalls; ++call) {
    for (const auto& f : faults) {
      // Less than the whole block, also for the last one.
      const std::size_t part = std::min(f.taken, reference.writeSizes[call - 1] - 1);
      SCOPED_TRACE("write " + std::to_string(call) + ", " + f.message + ", " +
                   std::to_string(part));
      InProcessRun run(InProcessRun::redirected("PLAN\r"));
      run.files().addFile("/WORK/PLAN.DXF", drawing);
      const int nth = static_cast<int>(call);
      if (f.fault == Fault::None) {
        run.files().shortWrite(nth, part);
      } else {
        run.files().failWrite(nth, f.fault);
        if (part > 0) run.files().shortWrite(nth, part);
      }
      EXPECT_EQ(run.run(), 0);
      EXPECT_EQ(reportAtTheEnd(run.output()), f.message) << run.output();
      const std::string program = run.program();
      // What the blocks before held, and the part of this one that was taken, cut back to the
      // last line end in them.
      const std::size_t taken = (call - 1) * kBlockSize + part;
      EXPECT_TRUE(endsWithWholeLine(program)) << program;
      EXPECT_TRUE(reference.program.starts_with(program)) << program;
      EXPECT_LE(program.size(), taken);
      EXPECT_GT(program.size() + 800, taken);  // no more than the spanning statement is lost
      EXPECT_EQ(run.files().openHandles(), 0u);
    }
  }
}

TEST(RefusedWrite, OfALongStatementsSecondBlockLeavesTheHeader) {
  // The statement of a long text starts in the first block and its second block is refused:
  // the file ends with the header, never with a piece of the statement.
  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF",
                      drawingWithEntities({"  0", "TEXT", " 10", "5.0", " 20", "10.0", " 40",
                                           "2.5", "  1", std::string(900, 'T')}));
  run.files().failWrite(2, Fault::AccessDenied);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(reportAtTheEnd(run.output()), "Path/File access error");
  const std::string program = run.program();
  EXPECT_TRUE(program.starts_with("program PLAN;\r\n"));
  EXPECT_TRUE(program.ends_with(" { Inicio da Rotina Grafica Criada }\r\n \r\n")) << program;
}

TEST(FailedCut, LeavesTheOldFileWhole) {
  // The cut comes with the first block written out, or at the close when the whole program
  // fits in one block.
  for (const std::string& drawing : {spanningDrawing(), shortDrawing()}) {
    for (Fault fault : {Fault::AccessDenied, Fault::DeviceIo}) {
      SCOPED_TRACE(drawing.size());
      InProcessRun run(InProcessRun::redirected("PLAN\r"));
      run.files().addFile("/WORK/PLAN.DXF", drawing);
      run.files().addFile("/WORK/PLAN.PAS", kOldProgram);
      run.files().failTruncate(1, fault);
      EXPECT_EQ(run.run(), 0);
      EXPECT_NE(reportAtTheEnd(run.output()), "") << run.output();
      EXPECT_EQ(run.program(), kOldProgram);
      EXPECT_EQ(run.files().openHandles(), 0u);
    }
  }
}

TEST(FailedCut, OfANewFileLeavesItEmpty) {
  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF", spanningDrawing());
  run.files().failTruncate(1, Fault::DeviceIo);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(reportAtTheEnd(run.output()), "Device I/O error");
  EXPECT_TRUE(run.files().exists("/WORK/PLAN.PAS"));
  EXPECT_EQ(run.program(), "");
}

TEST(FailedCutBack, KeepsTheReportAndWritesNothingMore) {
  // When the file cannot be cut back to its last line end, the bytes the system took stay, a
  // piece of a line among them; the report stands and the channel is given up.
  const struct {
    Fault fault;
    std::size_t taken;
    const char* message;
  } cases[] = {{Fault::None, 300, "Disk full"}, {Fault::DeviceIo, 0, "Device I/O error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    InProcessRun run(InProcessRun::redirected("PLAN\r"));
    run.files().addFile("/WORK/PLAN.DXF", spanningDrawing());
    if (c.fault == Fault::None) {
      run.files().shortWrite(2, c.taken);
    } else {
      run.files().failWrite(2, c.fault);
    }
    run.files().failTruncateTo(1, Fault::DeviceIo);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(reportAtTheEnd(run.output()), c.message) << run.output();
    EXPECT_EQ(run.program().size(), kBlockSize + c.taken);
    EXPECT_EQ(run.files().writeCalls(), 2u);
    EXPECT_EQ(run.files().openHandles(), 0u);
  }
}

}  // namespace
}  // namespace quilmar
