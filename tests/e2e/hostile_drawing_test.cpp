// Drawings and names that try to break the program, run through pipes: each ends with a
// statement of the run or one report line, exit status 0, never a crash or a hang (the runner
// kills the program after 60 seconds). And nothing that was on disk is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e/program_runner.h"
#include "support/program_texts.h"
#include "support/report_line.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

// The output ends with exactly one report line for `message`.
void expectOneReport(const ProgramResult& result, const std::string& message) {
  EXPECT_EQ(result.exitStatus, 0);
  const auto report = finalReport(result.output);
  EXPECT_TRUE(report && report->message == message) << result.output;
  EXPECT_EQ(result.output.find(" in module QUILMAR "), result.output.rfind(" in module QUILMAR "))
      << result.output;
}

void expectNormalEnd(const ProgramResult& result) {
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with(" \r\nTHE END\r\n")) << result.output;
}

class HostileDrawing : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(kExamples / "PLAN.DXF", work() / "PLAN.DXF"); }
  const fs::path& work() const { return folder_.path(); }
  ProgramResult run(const std::string& name) { return runQuilmar(work(), name + "\r"); }

  TempFolder folder_;
};

TEST_F(HostileDrawing, ValueLineOf100KilobytesRunsOutOfStringSpace) {
  writeFile(work() / "HUGE.DXF", crlf({"  0", "SECTION", "  2", "ENTITIES", "  0", "POINT", " 10",
                                       "1.0", " 20", "0.0", "  0", "LINE", " 10",
                                       std::string(100 * 1024, '7'), " 20", "1.0", "  0", "EOF"}));
  expectOneReport(run("HUGE"), "Out of string space");
  EXPECT_EQ(readFile(work() / "HUGE.PAS"),
            "program HUGE;\r\n" + kHeaderAfterName + "  PutPixel( 1, 199, 15 );\r\n");
}

TEST_F(HostileDrawing, LinkToDevZeroRunsOutOfStringSpace) {
  fs::create_symlink("/dev/zero", work() / "ZERO.DXF");
  expectOneReport(run("ZERO"), "Out of string space");
  EXPECT_EQ(readFile(work() / "ZERO.PAS"), "program ZERO;\r\n" + kHeaderAfterName);
}

TEST_F(HostileDrawing, FifoWithoutWriterReadsAsAnEmptyDrawing) {
  ASSERT_EQ(::mkfifo((work() / "PIPE.DXF").c_str(), 0600), 0);
  expectNormalEnd(run("PIPE"));
  EXPECT_EQ(readFile(work() / "PIPE.PAS"), "program PIPE;\r\n" + kHeaderAfterName + kTrailer);
}

TEST_F(HostileDrawing, FifoWithAWriterIsReadToItsEofLine) {
  ASSERT_EQ(::mkfifo((work() / "PIPE.DXF").c_str(), 0600), 0);
  // This end stays open for the whole run: the drawing's own "EOF" line ends the reading.
  const int writer = ::open((work() / "PIPE.DXF").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const std::string drawing = readFile(kExamples / "PLAN.DXF");
  ASSERT_EQ(::write(writer, drawing.data(), drawing.size()), static_cast<ssize_t>(drawing.size()));
  const ProgramResult result = run("PIPE");
  ::close(writer);
  expectNormalEnd(result);
  run("PLAN");
  EXPECT_EQ(readFile(work() / "PIPE.PAS").substr(13), readFile(work() / "PLAN.PAS").substr(13));
}

TEST_F(HostileDrawing, ProgramFileThatIsAFifoWithoutReader) {
  fs::copy_file(work() / "PLAN.DXF", work() / "OUT.DXF");
  ASSERT_EQ(::mkfifo((work() / "OUT.PAS").c_str(), 0600), 0);
  expectOneReport(run("OUT"), "Device unavailable");
}

TEST_F(HostileDrawing, NamesThatResolveToADirectory) {
  fs::create_directory(work() / "SUB.DXF");
  expectOneReport(run("SUB"), "Path/File access error");
  EXPECT_FALSE(fs::exists(work() / "SUB.PAS"));

  fs::copy_file(work() / "PLAN.DXF", work() / "DIR.DXF");
  fs::create_directory(work() / "DIR.PAS");
  expectOneReport(run("DIR"), "Path/File access error");
  EXPECT_TRUE(fs::is_directory(work() / "DIR.PAS"));
  EXPECT_TRUE(fs::is_empty(work() / "DIR.PAS"));
}

TEST_F(HostileDrawing, DrawingThatIsALinkToItself) {
  fs::create_symlink("LOOP.DXF", work() / "LOOP.DXF");
  expectOneReport(run("LOOP"), "Path not found");
  EXPECT_FALSE(fs::exists(work() / "LOOP.PAS"));
}

// When the drawing cannot be opened, an earlier program file keeps its bytes and its time.
TEST_F(HostileDrawing, FailedOpeningLeavesAnEarlierProgramAlone) {
  fs::create_directory(work() / "SUB.DXF");
  fs::create_symlink("LOOP.DXF", work() / "LOOP.DXF");
  fs::create_symlink("ABSENT", work() / "GONE.DXF");
  for (const std::string name : {"SUB", "LOOP", "GONE", "MISSING"}) {
    SCOPED_TRACE(name);
    const fs::path program = work() / (name + ".PAS");
    writeFile(program, "earlier program\r\n");
    const auto time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(program, time);
    const ProgramResult result = run(name);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(reportLines(result.output).empty()) << result.output;
    EXPECT_EQ(readFile(program), "earlier program\r\n");
    EXPECT_EQ(fs::last_write_time(program), time);
  }
}

// Cut off in the middle: every whole line written before the failure is in the file.
TEST_F(HostileDrawing, FailureInTheMiddleKeepsEveryLineWrittenBefore) {
  std::string entities;
  for (int k = 0; k < 40; ++k) {
    entities += crlf({"  0", "POINT", " 10", std::to_string(k) + ".0", " 20", "0.0"});
  }
  std::string statements;
  for (int k = 0; k < 40; ++k) statements += "  PutPixel( " + std::to_string(k) + ", 199, 15 );\r\n";
  const std::string start = crlf({"  0", "SECTION", "  2", "ENTITIES"}) + entities;
  const struct {
    std::string tail;
    std::string message;
  } cases[] = {
      {"", "Input past end of file"},
      {crlf({"  0", "POINT", " 10", "1E39"}), "Overflow"},
      {crlf({"  0", "POINT", " 10", "1.5%"}), "Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    writeFile(work() / "CUT.DXF", start + c.tail);
    expectOneReport(run("CUT"), c.message);
    EXPECT_EQ(readFile(work() / "CUT.PAS"), "program CUT;\r\n" + kHeaderAfterName + statements);
  }
}

// A disk that fills up: a small tmpfs of its own. 61, and whole lines only.
TEST_F(HostileDrawing, DiskFullLeavesWholeLinesOnly) {
  const fs::path disk = work() / "DISK";
  fs::create_directory(disk);
  if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    // CI runs as root, where the mount has to work.
    ASSERT_EQ(std::getenv("CI"), nullptr) << "no tmpfs could be mounted";
    // The same fault through the injected file system: tests/reliability/.
    GTEST_SKIP() << "NOTE: no tmpfs can be mounted here (needs root); the full disk is tested "
                    "in-process with the injected file system only";
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  std::string entities;
  for (int k = 0; k < 4000; ++k) {
    entities += crlf({"  0", "LINE", " 10", std::to_string(k) + ".5", " 20", "10.0", " 11",
                      std::to_string(k * 7 % 1000) + ".0", " 21", "100.0"});
  }
  // The drawing lies outside the small disk; only a link to it takes room there.
  writeFile(work() / "FULL.DXF", crlf({"  0", "SECTION", "  2", "ENTITIES"}) + entities +
                                     crlf({"  0", "ENDSEC", "  0", "EOF"}));
  fs::create_symlink(work() / "FULL.DXF", disk / "FULL.DXF");
  const ProgramResult result = runQuilmar(disk, "FULL\r");
  expectOneReport(result, "Disk full");
  const std::string program = readFile(disk / "FULL.PAS");
  ASSERT_GT(program.size(), kHeaderAfterName.size());
  EXPECT_TRUE(program.starts_with("program FULL;\r\n" + kHeaderAfterName));
  EXPECT_TRUE(program.ends_with(");\r\n")) << program.substr(program.size() - 40);
  // Every line after the header is a whole statement, as it was shown.
  const std::string body = program.substr(15 + kHeaderAfterName.size());
  const std::regex statement("  line\\([-0-9 ,]+\\);");
  for (std::size_t at = 0, end; at < body.size(); at = end + 2) {
    end = body.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    ASSERT_TRUE(std::regex_match(body.substr(at, end - at), statement)) << body.substr(at, end - at);
  }
  EXPECT_NE(result.output.find(body), std::string::npos);
}

}  // namespace
}  // namespace quilmar::e2e
