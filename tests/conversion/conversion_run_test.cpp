// The whole run in-process: real file services on a fake file system, the real console on a
// scripted terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/in_process_run.h"
#include "support/report_line.h"

namespace quilmar {
namespace {

using Fault = platform::Fault;

// A single LINE from (10, 20) to (110.5, 100). The x values are only floored, while each y is
// scaled, floored and taken from 199, so the whole drawing comes down to line( 10, 183, 110, 115
// ).
const std::string kOneLine = drawingWithEntities(
    {"  0", "LINE", "  8", "0", " 10", "10.0", " 20", "20.0", " 11", "110.5", " 21", "100.0"});

// Cast to int so that a count compares with a plain literal without mixing signed and unsigned.
int reportCount(const std::string& output) { return static_cast<int>(reportLines(output).size()); }

TEST(ConversionRun, WorkedExampleOnTheScreenAndInTheFile) {
  // The default options make both streams the console, so the listing, the name prompt and the
  // statement all land on the scripted screen.
  ScriptedConsole::Options atTheConsole;
  InProcessRun run(atTheConsole);
  run.files().addFile("/WORK/PLAN.DXF", kOneLine);
  run.scripted().type("PLAN\r");
  EXPECT_EQ(run.run(), 0);

  // The header and the trailer go to the program file alone; the statement goes to both the file
  // and the screen.
  EXPECT_EQ(run.program(), programHeader("PLAN") + "  line( 10, 183, 110, 115 );\r\n" +
                               kTrailer);
  auto& screen = run.scripted();
  EXPECT_EQ(screen.row(1), "C:\\WORK");
  EXPECT_EQ(screen.row(2), "PLAN    .DXF");
  EXPECT_EQ(screen.row(3), " 1000000 Bytes free");
  EXPECT_EQ(screen.row(4), "");
  EXPECT_EQ(screen.row(5), "FILE WITHOUT EXTENSION : ? PLAN");
  EXPECT_EQ(screen.row(6), "  line( 10, 183, 110, 115 );");
  EXPECT_EQ(screen.row(7), "");
  EXPECT_EQ(screen.row(8), "THE END");
  EXPECT_EQ(screen.row(9), "");
  EXPECT_EQ(screen.cursorRow(), 9);
  EXPECT_EQ(screen.cursorColumn(), 1);
  // A normal end shows no prompt and waits for no key.
  EXPECT_EQ(screen.screenText().find("Hit any key"), std::string::npos);
}

// The section name must match the whole line: a blank before or after it, or lower case, is no
// match. Each drawing holds a complete LINE, so a bare frame shows that nothing was converted.
// Running out of lines while still looking for ENTITIES is a normal end, without a report.
TEST(ConversionRun, DrawingsWithoutAnEntitiesLineGiveTheBareFrame) {
  for (const std::string section : {"ENTITIES ", "entities", " ENTITIES", "BLOCKS"}) {
    InProcessRun run(InProcessRun::redirected("PLAN\r"));
    run.files().addFile("/WORK/PLAN.DXF",
                        crlf({"  0", "SECTION", "  2", section, "  0", "LINE", " 10", "1",
                                   " 20", "1", " 11", "1", " 21", "1", "  0", "ENDSEC"}));
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.program(), programHeader("PLAN") + kTrailer) << section;
    EXPECT_TRUE(run.output().ends_with("? PLAN\r\n \r\nTHE END\r\n")) << section;
  }
}

// EOF stands here as the value of code "  8", not after "  0", and still ends the drawing. The
// LINE behind it is complete and would give a statement if reading went on. The trailer shows that
// this counts as a normal end.
TEST(ConversionRun, EofEndsTheDrawingEvenInsideAnUnsupportedEntity) {
  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF",
                      crlf({"  0", "SECTION", "  2", "ENTITIES", "  0", "POLYLINE", "  8",
                                 "EOF", "  0", "LINE", " 10", "1", " 20", "1", " 11", "1", " 21",
                                 "1"}));
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.program(), programHeader("PLAN") + kTrailer);
}

// The CIRCLE has its " 10" but neither " 20" nor " 40", so its reader runs off the end of the
// file. The finished POINT is still saved, nothing of the CIRCLE is written, and the missing
// trailer marks the program as incomplete. The exit code stays 0 even then.
TEST(ConversionRun, DrawingCutOffAfterEntitiesKeepsWholeLinesAndNoTrailer) {
  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF",
                      crlf({"  0", "SECTION", "  2", "ENTITIES", "  0", "POINT", " 10", "1",
                                 " 20", "0", "  0", "CIRCLE", " 10", "5"}));
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.program(), programHeader("PLAN") + "  PutPixel( 1, 199, 15 );\r\n");
  EXPECT_NE(run.output().find("  PutPixel( 1, 199, 15 );\r\n\r\nInput past end of file in module "
                              "QUILMAR  at address "),
            std::string::npos)
      << run.output();
  EXPECT_EQ(reportCount(run.output()), 1);
}

// GONE.DXF does not exist, so the run must stop before it touches GONE.PAS. In the other order, a
// mistyped name could cost the user an earlier program.
TEST(ConversionRun, TheDrawingIsOpenedBeforeTheProgramFile) {
  InProcessRun run(InProcessRun::redirected("GONE\r"));
  run.files().addFile("/WORK/PLAN.DXF", kOneLine);
  run.files().addFile("/WORK/GONE.PAS", "kept\r\n");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.files().contents("/WORK/GONE.PAS"), "kept\r\n");
  EXPECT_NE(run.output().find("\r\nFile not found in module QUILMAR  at address "),
            std::string::npos);
}

TEST(ConversionRun, FailureLocationsAreFixedPerCallSite) {
  // Runs one drawing and gives the address from its last report. A run without a report gives a
  // text no address equals, so the comparisons for difference below fail if both runs end
  // normally.
  auto addressOf = [](const std::string& drawing, const std::string& typed) {
    InProcessRun run(InProcessRun::redirected(typed));
    run.files().addFile("/WORK/PLAN.DXF", drawing);
    run.run();
    const auto report = finalReport(run.output());
    return report ? report->offset : "no report";
  };
  const std::string cutInLine = crlf({"  0", "SECTION", "  2", "ENTITIES", "  0", "LINE"});
  const std::string cutInCircle =
      crlf({"  0", "SECTION", "  2", "ENTITIES", "  0", "CIRCLE"});
  // The same failure twice gives the same address. Running out of lines in another reader, or
  // failing to open the drawing instead of reading it, gives a different one.
  EXPECT_EQ(addressOf(cutInLine, "PLAN\r"), addressOf(cutInLine, "PLAN\r"));
  EXPECT_NE(addressOf(cutInLine, "PLAN\r"), addressOf(cutInCircle, "PLAN\r"));
  EXPECT_NE(addressOf(cutInLine, "PLAN\r"), addressOf(cutInLine, "GONE\r"));
}

TEST(ConversionRun, DiskFullWhileClosingAfterAFailureGivesASecondReportAtTheSameAddress) {
  ScriptedConsole::Options atTheConsole;
  InProcessRun run(atTheConsole);
  // A drawing cut off after its first statement: the header and statement stay buffered.
  run.files().addFile("/WORK/PLAN.DXF",
                      crlf({"  0", "SECTION", "  2", "ENTITIES", "  0", "POINT", " 10", "1",
                                 " 20", "0", "  0", "LINE"}));
  // With everything still buffered, the first write happens only at closing, after the read has
  // already failed. That fixes the order of the two reports.
  run.files().failWrite(1, Fault::StorageFull);
  run.scripted().type("PLAN\r");
  run.scripted().gap();
  // The key that the closing prompt waits for, typed apart from the name.
  run.scripted().type("x");
  EXPECT_EQ(run.run(), 0);

  const std::string screen = run.scripted().screenText();
  const std::vector<ReportLine> reports = reportLines(screen);
  ASSERT_EQ(reports.size(), 2u) << screen;
  EXPECT_EQ(reports[0].message, "Input past end of file");
  EXPECT_EQ(reports[1].message, "Disk full");
  // The failure while closing is reported at the address of the first failure, not at one of its
  // own.
  EXPECT_EQ(reports[0].address(), reports[1].address());
  const auto prompt = screen.find("Hit any key to return to system");
  ASSERT_NE(prompt, std::string::npos);
  // Two reports still lead to a single prompt, which comes after both.
  EXPECT_EQ(screen.find("Hit any key", prompt + 1), std::string::npos);
  EXPECT_GT(prompt, screen.find("Disk full"));
  // The block that failed is lost; nothing else reached the file.
  EXPECT_EQ(run.program(), "");
}

TEST(ConversionRun, ClosingPromptOnlyWhenBothStreamsAreTheConsole) {
  const std::pair<bool, bool> streams[] = {{true, true}, {true, false}, {false, true}};
  for (const auto& [inputIsTerminal, outputIsTerminal] : streams) {
    ScriptedConsole::Options options;
    options.inputIsTerminal = inputIsTerminal;
    options.outputIsTerminal = outputIsTerminal;
    // The name is given both as redirected input and as typed keys, so the run gets it whichever
    // stream it reads. It names no drawing, because only a run that fails can show the prompt.
    options.input = "GONE\r";
    InProcessRun run(options);
    run.files().addFile("/WORK/PLAN.DXF", kOneLine);
    run.scripted().type("GONE\r");
    run.scripted().gap();
    run.scripted().type("x");
    EXPECT_EQ(run.run(), 0);
    // Screen and redirected output are searched together, so a prompt sent to the wrong one is
    // found too.
    const std::string everything = run.scripted().screenText() + run.output();
    EXPECT_EQ(everything.find("Hit any key") != std::string::npos,
              inputIsTerminal && outputIsTerminal)
        << inputIsTerminal << outputIsTerminal;
  }
}

TEST(ConversionRun, BreakAtTheNameInputEndsWithTheMarkAndThePrompt) {
  ScriptedConsole::Options atTheConsole;
  InProcessRun run(atTheConsole);
  run.files().addFile("/WORK/PLAN.DXF", kOneLine);
  // Ctrl-C arrives before any Enter, so the name is never completed.
  run.scripted().type("PLA\x03");
  run.scripted().gap();
  run.scripted().type("y");
  EXPECT_EQ(run.run(), 0);
  // The mark follows the typed letters directly on the same row, and no report line comes between
  // it and the prompt.
  EXPECT_EQ(run.scripted().row(5), "FILE WITHOUT EXTENSION : ? PLA*Break*");
  EXPECT_EQ(run.scripted().row(6), "Hit any key to return to system");
  EXPECT_FALSE(run.files().exists("/WORK/PLA.PAS"));
}

}  // namespace
}  // namespace quilmar
