// showText / showLine and the fit rule, seen on the terminal the console draws on.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_file_system.h"
#include "support/scripted_console.h"

namespace quilmar {
namespace {

// Uses the default options. Each test starts on a cleared screen with the cursor in row 1, column
// 1, which the row numbers and moveToColumn depend on.
class ConsoleText : public ::testing::Test {
 protected:
  FakeFileSystem files_;
  ScriptedConsole scripted_{files_};
  Console& console_ = scripted_.console();

  void SetUp() override { console_.clearScreen(); }
  // Writes column - 1 dots, so it reaches the given column only when the cursor is at the start of
  // a row.
  void moveToColumn(int column) { console_.showText(std::string(static_cast<std::size_t>(column - 1), '.')); }
};

TEST_F(ConsoleText, FitRuleStartsANewRowOnlyWhenTheTextDoesNotFit) {
  moveToColumn(60);
  console_.showText(std::string(21, 'a'));  // ends in column 80
  EXPECT_EQ(scripted_.row(1), std::string(59, '.') + std::string(21, 'a'));
  console_.clearScreen();
  moveToColumn(60);
  // 59 + 30 = 89 is more than 80, so the whole text moves to row 2 instead of being split at the
  // edge.
  console_.showText(std::string(30, 'b'));
  EXPECT_EQ(scripted_.row(1), std::string(59, '.'));
  EXPECT_EQ(scripted_.row(2), std::string(30, 'b'));
}

TEST_F(ConsoleText, EmptyTextNeverStartsANewRow) {
  moveToColumn(80);
  console_.showText("x");  // fills column 80: the cursor waits in column 81
  console_.showText("");
  console_.showText("");
  EXPECT_EQ(scripted_.screenText(), std::string(79, '.') + "x");
}

TEST_F(ConsoleText, LineOfExactlyTheWidthLeavesNoEmptyRow) {
  console_.showLine(std::string(80, 'w'));
  // The full row leaves the cursor waiting beyond column 80. The line end must use up that wait,
  // or an empty row would stand before "next".
  console_.showLine("next");
  EXPECT_EQ(scripted_.screenText(), std::string(80, 'w') + "\nnext");
}

TEST_F(ConsoleText, LongStatementRunsOnAfterEveryWidth) {
  // 81 leaves a single character for row 2, while 160 fills that row exactly; "after" must land in
  // row 3 both times.
  for (int length : {81, 160}) {
    console_.clearScreen();
    std::string statement;
    for (int i = 0; i < length; ++i) statement.push_back(static_cast<char>('a' + i % 26));
    console_.showLine(statement);
    console_.showLine("after");
    EXPECT_EQ(scripted_.row(1), statement.substr(0, 80)) << length;
    EXPECT_EQ(scripted_.row(2), statement.substr(80)) << length;
    EXPECT_EQ(scripted_.row(3), "after") << length;
  }
}

TEST_F(ConsoleText, LongTextAfterTheStartOfARowIsBrokenOnce) {
  moveToColumn(11);
  // 10 + 100 does not fit, so the text starts on a new row. From there it runs on at the edge
  // without a further break: 80 characters, then 20.
  console_.showText(std::string(100, 'z'));
  EXPECT_EQ(scripted_.row(1), std::string(10, '.'));
  EXPECT_EQ(scripted_.row(2), std::string(80, 'z'));
  EXPECT_EQ(scripted_.row(3), std::string(20, 'z'));
}

TEST_F(ConsoleText, ScrollingKeepsTheFunctionKeyRowAndLosesTheTop) {
  for (int i = 1; i <= 30; ++i) console_.showLine("line " + std::to_string(i));
  EXPECT_EQ(scripted_.row(1), "line 8");
  EXPECT_EQ(scripted_.row(23), "line 30");
  EXPECT_EQ(scripted_.row(24), "");
  EXPECT_EQ(scripted_.row(25), "");
}

TEST_F(ConsoleText, ControlBytesOfATextActOnTheScreen) {
  console_.showText("ab\tc");
  // After "c" the cursor is in column 10. Two steps down put d in row 3, column 10; one step up
  // puts e in row 2, column 11; 0x0B goes to the top left, where f replaces a. The literals are
  // split where the next letter is a hexadecimal digit.
  console_.showText(std::string("\x1f\x1f") + "d\x1e" + "e\x0b" + "f");
  console_.showText("\a");
  EXPECT_EQ(scripted_.row(1), "fb      c");
  EXPECT_EQ(scripted_.row(2), std::string(10, ' ') + "e");
  EXPECT_EQ(scripted_.row(3), std::string(9, ' ') + "d");
  EXPECT_EQ(scripted_.bells(), 1);
}

TEST_F(ConsoleText, OneTerminalBatchPerOperationAndTheCursorHidden) {
  const int before = scripted_.terminal().flushes();
  // 500 characters cover seven rows, yet they must reach the terminal in one flush.
  console_.showLine(std::string(500, 'q'));
  EXPECT_EQ(scripted_.terminal().flushes(), before + 1);
  EXPECT_FALSE(scripted_.cursorVisible());
}

}  // namespace
}  // namespace quilmar
