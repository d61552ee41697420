// The terminal is handed back whatever way the program ends: killed while the name is typed, or
// after a failure report and the closing prompt. Under tmux: the modes of `stty -g`, a visible
// cursor and no scrolling region, as they were before the program started.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "e2e/hand_back_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/tmux_session.h"
#include "support/report_line.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

class TerminalRestore : public HandBackFixture {
 protected:
  void SetUp() override {
    start(shellQuoted(QUILMAR_BINARY));
    ASSERT_TRUE(pane_->waitForText("FILE WITHOUT EXTENSION : ?")) << pane_->screen();
    // While the program runs the terminal is raw and the text area a scrolling region.
    EXPECT_NE(paneModes(), fileText("before"));
    EXPECT_EQ(pane_->format("#{scroll_region_lower}"), "23");
  }

  // The closing prompt drops keys typed during its pause: a key goes again until it is taken.
  void answerClosingPrompt(const std::string& key) {
    for (int attempt = 0; attempt < 10 && !fs::exists(folder_.path() / "status"); ++attempt) {
      pane_->sendKeys({key});
      waitForFile(folder_.path() / "status", std::chrono::seconds(1));
    }
  }
};

class TerminatingSignal : public TerminalRestore, public ::testing::WithParamInterface<int> {};

TEST_P(TerminatingSignal, WhileTheNameIsTyped) {
  pane_->sendText("PLA");
  ASSERT_TRUE(pane_->waitForText("? PLA")) << pane_->screen();
  const int pid = pane_->programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  expectTerminalHandedBack();
  // Ended by the signal itself, as the shell sees it.
  EXPECT_EQ(fileText("status"), std::to_string(128 + GetParam()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, TerminatingSignal, ::testing::Values(SIGTERM, SIGHUP));

TEST_F(TerminalRestore, FailureReportAndClosingPrompt) {
  pane_->sendText("GONE");
  pane_->sendKeys({"Enter"});
  ASSERT_TRUE(pane_->waitForText("Hit any key to return to system")) << pane_->screen();
  EXPECT_EQ(lastReportLine(pane_->screen()).value_or(ReportLine{}).message, "File not found")
      << pane_->screen();
  EXPECT_FALSE(fs::exists(folder_.path() / "status"));  // still waiting for the key
  answerClosingPrompt("x");
  expectTerminalHandedBack();
  EXPECT_EQ(fileText("status"), "0\n");
}

TEST_F(TerminalRestore, BreakAndClosingPrompt) {
  pane_->sendText("PL");
  pane_->sendKeys({"C-c"});
  ASSERT_TRUE(pane_->waitForText("? PL*Break*")) << pane_->screen();
  ASSERT_TRUE(pane_->waitForText("Hit any key to return to system")) << pane_->screen();
  answerClosingPrompt("C-c");  // the awaited key, not an interrupt
  expectTerminalHandedBack();
  EXPECT_EQ(fileText("status"), "0\n");
}

TEST_F(TerminalRestore, NormalEnd) {
  pane_->sendText("PLAN");
  pane_->sendKeys({"Enter"});
  expectTerminalHandedBack();
  EXPECT_NE(pane_->screen().find("THE END"), std::string::npos);
  EXPECT_EQ(fileText("status"), "0\n");
}

}  // namespace
}  // namespace quilmar::e2e
