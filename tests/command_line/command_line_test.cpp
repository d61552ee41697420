// The answers to a command line, in-process: what only streams of our own can show.
#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace quilmar {
namespace {

const ProgramIdentity kTool{"tool", "2.5", "Usage: tool\n"};

TEST(CommandLine, WithoutArgumentsTheProgramRunsAndNothingIsWritten) {
  std::ostringstream out, errors;
  EXPECT_EQ(answerCommandLine({}, kTool, out, errors), std::nullopt);
  EXPECT_EQ(out.str() + errors.str(), "");
}

TEST(CommandLine, TheFirstOfSeveralOptionsAnswers) {
  const std::vector<const char*> arguments{"--version", "--help"};
  std::ostringstream out, errors;
  EXPECT_EQ(answerCommandLine(arguments, kTool, out, errors), kAnswered);
  EXPECT_EQ(out.str(), "tool 2.5\n");
  EXPECT_EQ(errors.str(), "");
}

// `quilmar --help > /dev/full` must not claim success.
TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  for (const char* option : {"--help", "--version"}) {
    const std::vector<const char*> arguments{option};
    std::ostringstream out, errors;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(answerCommandLine(arguments, kTool, out, errors), kNotWritten) << option;
    EXPECT_EQ(errors.str(), "tool: standard output could not be written\n");
  }
}

}  // namespace
}  // namespace quilmar
