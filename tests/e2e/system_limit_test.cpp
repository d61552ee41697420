// Limits of the system that a parent can set on the program: a file-size limit, and standard
// output left non-blocking on a small pipe. Each ends as its cause calls for, with nothing lost
// that could be kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "e2e/program_runner.h"
#include "support/program_texts.h"
#include "support/report_line.h"

namespace quilmar::e2e {
namespace {

// `count` points, each a statement of about 26 bytes.
std::string pointDrawing(int count) {
  std::string bytes = crlf({"  0", "SECTION", "  2", "ENTITIES"});
  for (int k = 0; k < count; ++k) {
    bytes += crlf({"  0", "POINT", " 10", std::to_string(k % 600) + ".0", " 20", "5.0"});
  }
  return bytes + crlf({"  0", "ENDSEC", "  0", "EOF"});
}

TEST(SystemLimit, FileSizeLimitEndsLikeAFullDisk) {
  TempFolder folder;
  writeFile(folder.path() / "PLAN.DXF", pointDrawing(400));
  constexpr rlim_t kLimit = 3000;
  const ProgramResult result = runQuilmar(folder.path(), "PLAN\r", {}, [] {
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(result.exitStatus, 0);  // not killed by SIGXFSZ
  const auto report = finalReport(result.output);
  EXPECT_TRUE(report && report->message == "Disk full") << result.output;
  const std::string program = readFile(folder.path() / "PLAN.PAS");
  EXPECT_LE(program.size(), kLimit);
  EXPECT_GT(program.size() + 100, kLimit);  // cut back by no more than a statement
  EXPECT_TRUE(program.starts_with("program PLAN;\r\n" + kHeaderAfterName));
  EXPECT_TRUE(program.ends_with(");\r\n")) << program.substr(program.size() - 40);
}

TEST(SystemLimit, NonBlockingOutputOnASmallPipeLosesNothing) {
  TempFolder folder;
  constexpr int kPoints = 3000;  // some 80 KB shown, far more than the pipe holds
  writeFile(folder.path() / "PLAN.DXF", pointDrawing(kPoints));
  const ProgramResult result = runQuilmar(folder.path(), "PLAN\r", {}, [] {
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096);
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with(" \r\nTHE END\r\n"))
      << result.output.substr(result.output.size() > 200 ? result.output.size() - 200 : 0);
  std::size_t statements = 0;
  for (std::size_t at = 0; (at = result.output.find("  PutPixel(", at)) != std::string::npos;
       ++at) {
    ++statements;
  }
  EXPECT_EQ(statements, static_cast<std::size_t>(kPoints));
}

}  // namespace
}  // namespace quilmar::e2e
