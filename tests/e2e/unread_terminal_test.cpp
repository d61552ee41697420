// The program on a pseudo-terminal that nobody reads for a while: its writes wait, and a signal
// that comes meanwhile still hands the terminal back within a bounded time, the user's modes
// first of all, also with output waiting to be written when the terminal's output is stopped;
// a stop still stops and waits for its continue. What the terminal gets, replayed
// under tmux at 80 x 25, leaves the cursor at the start of a fresh row below everything shown.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_runner.h"
#include "e2e/syscall_hold.h"
#include "e2e/tmux_session.h"
#include "e2e/unread_terminal.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Far more statements than a terminal's buffer and the program's pending output hold.
constexpr int kStatements = 20000;
// Far more listing rows than a terminal's buffer and the program's pending output hold.
constexpr int kDrawings = 6000;
// The hand-back's writes wait a quarter of a second each for a terminal that takes nothing.
constexpr milliseconds kHandBackBound(3000);
// Time for the program to fill the terminal's buffer and wait.
constexpr milliseconds kFilling(500);

std::string drawingOfLines(int count) {
  std::string text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 1; i <= count; ++i) {
    const std::string x = std::to_string(i);
    text += "  0\r\nLINE\r\n 10\r\n" + x + "\r\n 20\r\n0\r\n 11\r\n" + x + "\r\n 21\r\n10\r\n";
  }
  return text + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

bool endedBy(const std::optional<int>& status, int signal) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == signal;
}

class UnreadTerminalTest : public ::testing::Test {
 protected:
  void converting() {
    writeFile(folder_.path() / "BIG.DXF", drawingOfLines(kStatements));
    terminal_ = std::make_unique<UnreadTerminal>(folder_.path(), "BIG\r");
    std::this_thread::sleep_for(kFilling);
  }
  void listing() {
    for (int i = 0; i < kDrawings; ++i) {
      writeFile(folder_.path() / ("D" + std::to_string(i) + ".DXF"), "");
    }
    terminal_ = std::make_unique<UnreadTerminal>(folder_.path(), "");
    std::this_thread::sleep_for(kFilling);
  }
  void signal(int number) { ASSERT_EQ(::kill(terminal_->programPid(), number), 0); }

  // The terminal's bytes shown by tmux, and then the shell's next word: the pane's rows.
  std::vector<std::string> replayed(const std::string& bytes) {
    writeFile(replay_.path() / "stream", bytes);
    TmuxSession pane(sockets_.path(), replay_.path(), "cat stream; printf MARK; exec sleep 600");
    pane.waitForText("MARK");
    return pane.rows();
  }

  TempFolder folder_;
  TempFolder replay_;
  TempFolder sockets_;
  std::unique_ptr<UnreadTerminal> terminal_;
};

TEST_F(UnreadTerminalTest, AnEndingSignalGivesTheModesBackThoughTheTerminalTakesNothing) {
  ASSERT_NO_FATAL_FAILURE(converting());
  ASSERT_NE(terminal_->modes(), terminal_->modesBefore());
  ASSERT_NO_FATAL_FAILURE(signal(SIGTERM));
  EXPECT_TRUE(endedBy(terminal_->waitForEnd(kHandBackBound), SIGTERM));
  EXPECT_EQ(terminal_->modes(), terminal_->modesBefore());
}

TEST_F(UnreadTerminalTest, AStopThatTheTerminalHoldsUpStopsAndASignalMeanwhileWaitsForIt) {
  ASSERT_NO_FATAL_FAILURE(converting());
  ASSERT_NO_FATAL_FAILURE(signal(SIGTSTP));
  // Lands while the stop hands the terminal back (sent at once, it would come first).
  std::this_thread::sleep_for(milliseconds(50));
  ASSERT_NO_FATAL_FAILURE(signal(SIGTERM));
  EXPECT_TRUE(terminal_->waitForState('T', kHandBackBound));
  EXPECT_EQ(terminal_->modes(), terminal_->modesBefore());
  ASSERT_NO_FATAL_FAILURE(signal(SIGCONT));
  EXPECT_TRUE(endedBy(terminal_->waitForEnd(kHandBackBound), SIGTERM));
  EXPECT_EQ(terminal_->modes(), terminal_->modesBefore());
}

TEST_F(UnreadTerminalTest, AStopThatTheTerminalHoldsUpIsContinuedAndTheRunEnds) {
  ASSERT_NO_FATAL_FAILURE(converting());
  ASSERT_NO_FATAL_FAILURE(signal(SIGTSTP));
  EXPECT_TRUE(terminal_->waitForState('T', kHandBackBound));
  EXPECT_EQ(terminal_->modes(), terminal_->modesBefore());
  ASSERT_NO_FATAL_FAILURE(signal(SIGCONT));
  std::string shown;
  std::optional<int> status;
  for (int rounds = 0; rounds < 100 && !status; ++rounds) {
    shown += terminal_->drain(milliseconds(50));
    status = terminal_->waitForEnd(milliseconds(0));
  }
  shown += terminal_->drain(milliseconds(50));
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_NE(shown.find("THE END"), std::string::npos);
  EXPECT_EQ(terminal_->modes(), terminal_->modesBefore());
}

TEST_F(UnreadTerminalTest, AnEndingSignalWhileOutputWaitsGivesTheModesBackToAStoppedTerminal) {
  // The held read lasts long enough for the signal to land in it on a loaded machine.
  constexpr milliseconds kReadHold(2000);
  writeFile(folder_.path() / "PLAN.DXF", drawingOfLines(10));
  terminal_ = std::make_unique<UnreadTerminal>(folder_.path(), "");
  std::string shown;
  for (int rounds = 0; rounds < 100 && shown.find("EXTENSION : ?") == std::string::npos;
       ++rounds) {
    shown += terminal_->drain(milliseconds(50));
  }
  ASSERT_NE(shown.find("EXTENSION : ?"), std::string::npos) << shown;
  // The conversion's first read of the drawing is held, what it drew before waiting to be
  // written; meanwhile the terminal's output is stopped.
  SyscallHold hold(terminal_->programPid(), "read", SyscallHold::At::Entry, kReadHold,
                   fs::canonical(folder_.path() / "PLAN.DXF").string());
  ASSERT_TRUE(hold.attached()) << "strace could not attach (tools/install-test-packages)";
  terminal_->type("PLAN\r");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!hold.inCall(SYS_read) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  ASSERT_TRUE(hold.inCall(SYS_read)) << "never held in the drawing's read";
  ASSERT_TRUE(terminal_->stopOutput(true));
  ASSERT_NO_FATAL_FAILURE(signal(SIGTERM));
  EXPECT_TRUE(endedBy(terminal_->waitForEnd(kReadHold + kHandBackBound), SIGTERM));
  EXPECT_EQ(terminal_->modes(), terminal_->modesBefore());
  terminal_->stopOutput(false);
}

// Where the shell goes on after a signal ended the program behind a terminal that lagged.
class FreshRowAfterALag : public UnreadTerminalTest,
                          public ::testing::WithParamInterface<bool> {};

TEST_P(FreshRowAfterALag, IsBelowEverythingShown) {
  const bool duringTheConversion = GetParam();
  if (duringTheConversion) {
    ASSERT_NO_FATAL_FAILURE(converting());
  } else {
    ASSERT_NO_FATAL_FAILURE(listing());
  }
  ASSERT_NO_FATAL_FAILURE(signal(SIGTERM));
  const std::string bytes = terminal_->drain();
  ASSERT_TRUE(endedBy(terminal_->waitForEnd(kHandBackBound), SIGTERM));
  const std::vector<std::string> rows = replayed(bytes);
  std::string screen;
  for (const std::string& row : rows) screen += row + "\n";
  std::size_t mark = 0;
  while (mark < rows.size() && rows[mark].find("MARK") == std::string::npos) ++mark;
  ASSERT_LT(mark, rows.size()) << screen;
  EXPECT_EQ(rows[mark], "MARK") << screen;
  for (std::size_t below = mark + 1; below < rows.size(); ++below) {
    EXPECT_EQ(rows[below], "") << screen;
  }
  // Above it, the last row shown is whole: the hand-back wrote the rest of what the terminal
  // lagged behind with.
  std::size_t last = mark;
  while (last > 0 && rows[last - 1].empty()) --last;
  ASSERT_GT(last, 0u) << screen;
  const std::regex whole(duringTheConversion ? "  line\\( [0-9]+, 199, [0-9]+, 191 \\);"
                                             : "(D[0-9]+ +\\.DXF *){4}");
  EXPECT_TRUE(std::regex_match(rows[last - 1], whole)) << screen;
}

INSTANTIATE_TEST_SUITE_P(ListingAndConversion, FreshRowAfterALag, ::testing::Bool(),
                         [](const auto& when) {
                           return std::string(when.param ? "DuringTheConversion"
                                                         : "DuringTheListing");
                         });

}  // namespace
}  // namespace quilmar::e2e
