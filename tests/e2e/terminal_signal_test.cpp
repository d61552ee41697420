// Signals from outside while the name is typed, under tmux at 80 x 25: every signal that ends
// the program hands the terminal back first (modes, scrolling region, visible cursor, row H
// blank, the cursor at the start of a fresh row); a stop hands it back and a continue takes it
// again with the screen drawn anew. And every end leaves the shell's prompt on a row of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "e2e/hand_back_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/tmux_session.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "FILE WITHOUT EXTENSION : ? ";
constexpr int kPromptRow = 5;  // below the listing of one drawing and an empty row

class TerminalSignal : public HandBackFixture {};

class EndingSignal : public TerminalSignal, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, HandsTheTerminalBackAndEndsByTheSignal) {
  ASSERT_NO_FATAL_FAILURE(startAndType("PLA"));
  pane_->sendKeys({"C-t"});  // the function-key line on row H
  ASSERT_TRUE(pane_->waitFor([](const auto& rows) { return rows[24].rfind("1       2", 0) == 0; }))
      << pane_->screen();
  const int pid = pane_->programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  ASSERT_NO_FATAL_FAILURE(expectTerminalHandedBack());
  EXPECT_EQ(fileText("status"), std::to_string(128 + GetParam()) + "\n");
  // The typed text stands alone on its row; what the shell says next starts a row of its own,
  // and the function-key line has gone.
  const auto rows = pane_->rows();
  EXPECT_EQ(rows[kPromptRow - 1], kPrompt + "PLA") << pane_->screen();
  EXPECT_FALSE(rows[kPromptRow].empty()) << pane_->screen();
  EXPECT_EQ(pane_->screen().find("1       2"), std::string::npos) << pane_->screen();
}

INSTANTIATE_TEST_SUITE_P(Every, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGXCPU, SIGSEGV, SIGBUS, SIGFPE,
                                           SIGILL, SIGABRT),
                         [](const auto& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

TEST_F(TerminalSignal, AStopHandsTheTerminalBackAndAContinueTakesItAgain) {
  ASSERT_NO_FATAL_FAILURE(startAndType("PL"));
  const std::string raw = paneModes();
  const int pid = pane_->programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(pane_->waitFor([&](const auto&) { return paneModes() == fileText("before"); }))
      << paneModes();
  EXPECT_EQ(pane_->format("#{cursor_flag}"), "1");
  EXPECT_EQ(pane_->format("#{scroll_region_upper}:#{scroll_region_lower}"), "0:24");

  // Meanwhile someone else clears the screen.
  {
    std::ofstream tty(pane_->format("#{pane_tty}"));
    tty << "\x1b[H\x1b[2Jsomeone else" << std::flush;
  }
  ASSERT_TRUE(pane_->waitForText("someone else")) << pane_->screen();
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_TRUE(pane_->waitFor([&](const auto& rows) {
    return rows[kPromptRow - 1] == kPrompt + "PL" && rows[1].rfind("PLAN    .DXF", 0) == 0;
  })) << pane_->screen();
  EXPECT_EQ(pane_->screen().find("someone else"), std::string::npos) << pane_->screen();
  EXPECT_EQ(paneModes(), raw);
  EXPECT_EQ(pane_->format("#{scroll_region_upper}:#{scroll_region_lower}"), "0:23");

  // Keys are the program's again: Left is an arrow, not "^[[D".
  pane_->sendKeys({"Left"});
  pane_->sendText("A");
  ASSERT_TRUE(pane_->waitFor([](const auto& rows) {
    return rows[kPromptRow - 1] == kPrompt + "PA";
  })) << pane_->screen();
  pane_->sendKeys({"BSpace", "BSpace"});
  pane_->sendText("PLAN");
  pane_->sendKeys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(expectTerminalHandedBack());
  EXPECT_EQ(fileText("status"), "0\n");
  EXPECT_NE(pane_->screen().find("THE END"), std::string::npos);
}

TEST_F(TerminalSignal, ABreakFromRedirectedInputLeavesTheShellARowOfItsOwn) {
  start("printf 'PL\\003' | " + shellQuoted(QUILMAR_BINARY));
  ASSERT_NO_FATAL_FAILURE(expectTerminalHandedBack());
  const auto rows = pane_->rows();
  EXPECT_EQ(rows[kPromptRow - 1], kPrompt + "PL*Break*") << pane_->screen();
  EXPECT_EQ(rows[kPromptRow], "ENDED") << pane_->screen();
}

TEST_F(TerminalSignal, ALineTypedIntoAPipeIsShownBeforeEnter) {
  start("cat | " + shellQuoted(QUILMAR_BINARY));
  ASSERT_TRUE(pane_->waitForText(kPrompt.substr(0, kPrompt.size() - 1))) << pane_->screen();
  pane_->sendText("PL");
  EXPECT_TRUE(pane_->waitForText(kPrompt + "PL")) << pane_->screen();
  pane_->sendText("AN");
  pane_->sendKeys({"Enter"});
  EXPECT_TRUE(pane_->waitForText("THE END")) << pane_->screen();
  // cat reads on until it has a line for the program that is gone.
  ASSERT_TRUE(pane_->waitFor([&](const auto&) { return paneModes() == fileText("before"); }));
  pane_->sendKeys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(expectTerminalHandedBack());
}

}  // namespace
}  // namespace quilmar::e2e
