// The command line: --help and --version answer on standard output, any other argument is
// refused on standard error with status 2, and none of them converts, clears the screen or
// changes the terminal's modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "e2e/tmux_session.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kVersionLine = std::string("quilmar ") + QUILMAR_VERSION + "\n";

std::vector<std::string> folderContents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Each run is given a drawing and its name on standard input, so a run that went on to convert
// would leave PLAN.PAS behind.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(kExamples / "PLAN.DXF", folder_.path() / "PLAN.DXF"); }
  ProgramResult run(const std::vector<std::string>& arguments) {
    return runQuilmar(folder_.path(), "PLAN\r", arguments);
  }
  void expectNothingConverted() {
    EXPECT_EQ(folderContents(folder_.path()), std::vector<std::string>{"PLAN.DXF"});
  }

  TempFolder folder_;
};

TEST_F(CommandLine, VersionIsTheProjectVersion) {
  const ProgramResult result = run({"--version"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, kVersionLine);
  EXPECT_EQ(result.errors, "");
  expectNothingConverted();
}

TEST_F(CommandLine, HelpTellsHowToScriptItAndWhereTheManualIs) {
  const ProgramResult result = run({"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output.rfind("Usage: quilmar\n", 0), 0u) << result.output;
  for (const char* part : {"--help", "--version", "no other arguments", "carriage return",
                           "printf 'PLAN\\r' | quilmar", "THE END", "man quilmar"}) {
    EXPECT_NE(result.output.find(part), std::string::npos) << part << " in\n" << result.output;
  }
  // Plain text: no carriage return, no control sequence.
  EXPECT_EQ(result.output.find_first_of("\r\x1b"), std::string::npos);
  expectNothingConverted();
}

TEST_F(CommandLine, AnyOtherArgumentIsRefusedWithOneLine) {
  const struct {
    std::vector<std::string> arguments;
    std::string shown;
  } cases[] = {
      {{"-h"}, "-h"},
      {{"PLAN"}, "PLAN"},
      {{""}, ""},
      {{"--help", "PLAN"}, "PLAN"},
      {{"--versions"}, "--versions"},
      // An argument cannot send control sequences to the terminal.
      {{"\x1b[2J\x1b[H"}, "\\x1b[2J\\x1b[H"},
      {{"caf\xc3\xa9"}, "caf\\xc3\\xa9"},
  };
  for (const auto& [arguments, shown] : cases) {
    SCOPED_TRACE(shown);
    const ProgramResult result = run(arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "quilmar: unknown argument '" + shown + "' (see 'quilmar --help')\n");
    expectNothingConverted();
  }
}

// In a real terminal: what the shell showed before stays on the screen, and the modes of
// `stty -g` are the same after the three runs as before them.
TEST(CommandLineInATerminal, LeavesTheScreenAndTheModesAlone) {
  TempFolder folder;
  TempFolder sockets;
  const std::string quilmar = shellQuoted(QUILMAR_BINARY);
  TmuxSession pane(
      sockets.path(), folder.path(),
      "echo SHOWN BEFORE; stty -g > before; " + quilmar + " --version; echo \"version $?\"; " +
          quilmar + " --help > help; echo \"help $?\"; " + quilmar +
          " --colour; echo \"refused $?\"; stty -g > after; echo ENDED; exec sleep 600");
  ASSERT_TRUE(pane.waitForText("ENDED")) << pane.screen();
  const std::vector<std::string> rows = pane.rows();
  const std::vector<std::string> expected = {
      "SHOWN BEFORE",
      "quilmar " QUILMAR_VERSION,
      "version 0",
      "help 0",
      "quilmar: unknown argument '--colour' (see 'quilmar --help')",
      "refused 2",
      "ENDED",
  };
  ASSERT_GE(rows.size(), expected.size()) << pane.screen();
  EXPECT_EQ(std::vector<std::string>(rows.begin(),
                                     rows.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected)
      << pane.screen();
  EXPECT_FALSE(readFile(folder.path() / "before").empty());
  EXPECT_EQ(readFile(folder.path() / "after"), readFile(folder.path() / "before"));
  EXPECT_EQ(readFile(folder.path() / "help").rfind("Usage: quilmar\n", 0), 0u);
  EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
  EXPECT_EQ(pane.format("#{scroll_region_upper}:#{scroll_region_lower}"), "0:24");
}

}  // namespace
}  // namespace quilmar::e2e
