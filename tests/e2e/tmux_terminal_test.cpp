// The program in a real terminal: tmux at 80 x 25, keys sent as the terminal sends them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "e2e/program_runner.h"
#include "e2e/syscall_hold.h"
#include "e2e/tmux_session.h"
#include "support/report_line.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QUILMAR_SOURCE_DIR) / "examples";
const std::string kPrompt = "FILE WITHOUT EXTENSION : ? ";
const std::string kPromptRow = "FILE WITHOUT EXTENSION : ?";  // as captured: trailing blank cut

class TmuxTerminal : public ::testing::Test {
 protected:
  TmuxTerminal() {
    fs::create_directory(work_);
    for (const char* name : {"HOUSE.DXF", "PLAN.DXF", "SITE.DXF"}) {
      fs::copy_file(kExamples / name, work_ / name);
    }
    // The shell notes the terminal modes before and after the run, the program's pid and its
    // exit status; each file appears whole (written aside, then renamed).
    const std::string root = shellQuoted(root_.path().string());
    const std::string command =
        "stty -g > " + root + "/before.tmp && mv " + root + "/before.tmp " + root + "/before; " +
        "sh -c 'echo $$ > \"$1\"/pid.tmp && mv \"$1\"/pid.tmp \"$1\"/pid && exec \"$0\"' " +
        shellQuoted(QUILMAR_BINARY) + " " + root + "; " +
        "echo $? > " + root + "/status.tmp; " +
        "stty -g > " + root + "/after.tmp; mv " + root + "/after.tmp " + root + "/after; " +
        "mv " + root + "/status.tmp " + root + "/status; exec sleep 600";
    session_ = std::make_unique<TmuxSession>(root_.path(), work_, command);
  }

  void waitForPrompt() {
    ASSERT_TRUE(session_->waitForText(kPromptRow)) << screen();
  }
  // Waits for the program's end; its exit status as the shell saw it.
  int waitForEnd() {
    if (!waitForFile(root_.path() / "status")) return -1;
    return std::stoi(readFile(root_.path() / "status"));
  }
  void expectTerminalGivenBack() {
    EXPECT_EQ(readFile(root_.path() / "after"), readFile(root_.path() / "before"));
    EXPECT_EQ(session_->format("#{cursor_flag}"), "1");
  }
  std::string screen() {
    std::string text;
    for (const std::string& row : session_->rows()) text += row + "\n";
    return text;
  }
  std::string directoryLine() { return dosDirectory(fs::canonical(work_)); }

  TempFolder root_;
  fs::path work_ = root_.path() / "work";
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(TmuxTerminal, ListingPromptAndConversion) {
  ASSERT_NO_FATAL_FAILURE(waitForPrompt());
  const auto rows = session_->rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], directoryLine());
  EXPECT_EQ(rows[1], "HOUSE   .DXF      PLAN    .DXF      SITE    .DXF");
  EXPECT_TRUE(std::regex_match(rows[2], std::regex(" [0-9]+ Bytes free"))) << rows[2];
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4], kPromptRow);

  session_->sendText("PLAN");
  ASSERT_TRUE(session_->waitFor([](const auto& r) { return r[4] == kPrompt + "PLAN"; }))
      << screen();
  EXPECT_EQ(session_->format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 31 4");

  session_->sendKeys({"Enter"});
  EXPECT_EQ(waitForEnd(), 0) << screen();
  EXPECT_TRUE(session_->waitForText("THE END")) << screen();
  EXPECT_TRUE(fs::exists(work_ / "PLAN.PAS"));
  expectTerminalGivenBack();
}

TEST_F(TmuxTerminal, TheScreenFollowsTheWindowAtThePrompt) {
  ASSERT_NO_FATAL_FAILURE(waitForPrompt());
  const std::string typed = "ABCDEFGHIJKLMNOP";
  session_->sendText(typed);
  session_->sendKeys({"C-t"});  // the function-key line on the last row
  ASSERT_TRUE(session_->waitFor([](const auto& r) { return r[24].rfind("1       2", 0) == 0; }))
      << screen();
  const auto resize = [&](int columns, int rows) {
    toolOutput({"tmux", "-S", (root_.path() / "tmux.sock").string(), "resize-window", "-x",
                std::to_string(columns), "-y", std::to_string(rows)});
  };
  // Narrower and lower: the typed line wraps at the new width, the function-key line has five
  // fields on the new last row and is nowhere else.
  resize(40, 12);
  const std::string line = kPrompt + typed;
  EXPECT_TRUE(session_->waitFor([&](const auto& r) {
    return r.size() == 12 && r[4] == line.substr(0, 40) && r[5] == line.substr(40) &&
           r[11] == "1       2       3       4       5";
  })) << screen();
  auto rows = session_->rows();
  for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
    EXPECT_EQ(rows[row].find("1       2"), std::string::npos) << screen();
  }
  EXPECT_EQ(rows[1], "HOUSE   .DXF      PLAN    .DXF      SITE");
  EXPECT_EQ(session_->format("#{cursor_x} #{cursor_y}"), "3 5");
  // Wider and higher: the line on one row again, the function-key line on the new last row.
  resize(100, 30);
  EXPECT_TRUE(session_->waitFor([&](const auto& r) {
    return r.size() == 30 && r[4] == line && r[5].empty() && r[24].empty() &&
           r[29].rfind("1       2", 0) == 0 && r[29].find("12") != std::string::npos;
  })) << screen();
  EXPECT_EQ(session_->format("#{cursor_x} #{cursor_y}"), "43 4");
  EXPECT_EQ(session_->format("#{scroll_region_upper}:#{scroll_region_lower}"), "0:28");
  session_->sendKeys({"Escape"});
  session_->sendText("PLAN");
  session_->sendKeys({"Enter"});
  EXPECT_EQ(waitForEnd(), 0) << screen();
  EXPECT_TRUE(session_->waitForText("THE END")) << screen();
  EXPECT_TRUE(fs::exists(work_ / "PLAN.PAS"));
  expectTerminalGivenBack();
}

TEST_F(TmuxTerminal, EditingWithRealKeySequences) {
  ASSERT_NO_FATAL_FAILURE(waitForPrompt());
  session_->sendText("PXANQ");
  session_->sendKeys({"BSpace", "Left", "Left", "Left", "DC"});  // 7F, ESC [ D, ESC [ 3 ~
  ASSERT_TRUE(session_->waitFor([](const auto& r) { return r[4] == kPrompt + "PAN"; }))
      << screen();
  session_->sendKeys({"IC"});
  session_->sendText("L");
  session_->sendKeys({"C-Left", "End"});
  ASSERT_TRUE(session_->waitFor([](const auto& r) { return r[4] == kPrompt + "PLAN"; }))
      << screen();
  ASSERT_TRUE(session_->waitFor([&](const auto&) {
    return session_->format("#{cursor_x}") == "31";
  }));
  session_->sendKeys({"Home", "Escape"});
  ASSERT_TRUE(session_->waitFor([](const auto& r) { return r[4] == kPromptRow; })) << screen();
  session_->sendText("PLAN");
  session_->sendKeys({"Enter"});
  EXPECT_EQ(waitForEnd(), 0) << screen();
  EXPECT_TRUE(fs::exists(work_ / "PLAN.PAS"));
  expectTerminalGivenBack();
}

TEST_F(TmuxTerminal, BreakShowsItsMarkAndTheClosingPromptTakesAKey) {
  ASSERT_NO_FATAL_FAILURE(waitForPrompt());
  session_->sendText("PLA");
  session_->sendKeys({"C-c"});
  ASSERT_TRUE(session_->waitForText("Hit any key to return to system")) << screen();
  EXPECT_EQ(session_->row(5), kPrompt + "PLA*Break*");
  EXPECT_EQ(session_->row(6), "Hit any key to return to system");
  // Keys typed before the closing prompt's pause is over are dropped.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  session_->sendText("x");
  EXPECT_EQ(waitForEnd(), 0) << screen();
  EXPECT_FALSE(fs::exists(work_ / "PLA.PAS"));
  expectTerminalGivenBack();
}

TEST_F(TmuxTerminal, MissingDrawingReportsAndWaits) {
  ASSERT_NO_FATAL_FAILURE(waitForPrompt());
  session_->sendText("NOPE");
  session_->sendKeys({"Enter"});
  ASSERT_TRUE(session_->waitForText("Hit any key to return to system")) << screen();
  EXPECT_EQ(session_->row(5), kPrompt + "NOPE");
  EXPECT_EQ(session_->row(6), "");
  EXPECT_EQ(parseReportLine(session_->row(7)).value_or(ReportLine{}).message, "File not found")
      << screen();
  EXPECT_EQ(session_->row(8), "");
  EXPECT_EQ(session_->row(9), "Hit any key to return to system");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  session_->sendKeys({"Enter"});
  EXPECT_EQ(waitForEnd(), 0) << screen();
  expectTerminalGivenBack();
}

TEST_F(TmuxTerminal, TerminationSignalGivesTheTerminalBack) {
  ASSERT_NO_FATAL_FAILURE(waitForPrompt());
  session_->sendText("PL");
  ASSERT_TRUE(waitForFile(root_.path() / "pid"));
  const pid_t pid = std::stoi(readFile(root_.path() / "pid"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(waitForEnd(), 128 + SIGTERM);
  expectTerminalGivenBack();
}

// Statements drawn while the next block of the drawing is slow to come show within the batch's
// bound, with no timer of the process's own to get them out: each read of the drawing is held far
// longer than the bound, and the first block's statements are on the screen while the second
// read still waits.
TEST_F(TmuxTerminal, StatementsShowWhileTheNextReadStalls) {
  constexpr std::chrono::milliseconds kReadHold(2500);
  std::string drawing = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 1; i <= 24; ++i) {
    const std::string x = std::to_string(i);
    drawing += "  0\r\nLINE\r\n 10\r\n" + x + "\r\n 20\r\n0\r\n 11\r\n" + x + "\r\n 21\r\n10\r\n";
  }
  writeFile(work_ / "STALL.DXF", drawing + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  ASSERT_NO_FATAL_FAILURE(waitForPrompt());
  ASSERT_TRUE(waitForFile(root_.path() / "pid"));
  const int pid = std::stoi(readFile(root_.path() / "pid"));
  SyscallHold hold(pid, "read", SyscallHold::At::Entry, kReadHold,
                   fs::canonical(work_ / "STALL.DXF").string());
  ASSERT_TRUE(hold.attached()) << "strace could not attach (tools/install-test-packages)";
  session_->sendText("STALL");
  session_->sendKeys({"Enter"});

  const std::regex statement("  line\\( +[0-9]+, +[0-9]+, +[0-9]+, +[0-9]+ \\);");
  const auto statementRows = [&](const std::vector<std::string>& rows) {
    return std::count_if(rows.begin(), rows.end(),
                         [&](const std::string& row) { return std::regex_match(row, statement); });
  };
  ASSERT_TRUE(session_->waitFor([&](const auto& rows) { return statementRows(rows) > 0; },
                                kReadHold * 3))
      << screen();
  EXPECT_TRUE(hold.inCall(SYS_read)) << "shown only once the read came back";
  EXPECT_EQ(readFile("/proc/" + std::to_string(pid) + "/timers"), "");
  const auto rows = session_->rows();
  EXPECT_LT(statementRows(rows), 24) << screen();
  // Nothing half drawn: every row under the prompt is a whole statement or blank.
  const auto prompt = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
    return row.rfind(kPrompt, 0) == 0;
  });
  ASSERT_NE(prompt, rows.end()) << screen();
  for (auto row = prompt + 1; row != rows.end(); ++row) {
    EXPECT_TRUE(row->empty() || std::regex_match(*row, statement)) << screen();
  }
}

}  // namespace
}  // namespace quilmar::e2e
