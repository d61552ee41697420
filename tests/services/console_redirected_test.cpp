// The console with standard output and/or standard input redirected: the exact bytes.
#include <gtest/gtest.h>

#include <string>

#include "dos_rules/run_failure.h"
#include "support/fake_file_system.h"
#include "services/screen_console.h"
#include "support/scripted_console.h"

namespace quilmar {
namespace {

using namespace std::string_literals;

// Both flags are given as "redirected" and stored inverted as "is a terminal". The bytes serve as
// redirected input; tests that keep the keyboard leave them empty and use type() instead.
ScriptedConsole::Options redirected(bool input, bool output, std::string bytes = {}) {
  ScriptedConsole::Options options;
  options.inputIsTerminal = !input;
  options.outputIsTerminal = !output;
  options.input = std::move(bytes);
  return options;
}

// Folds one read into a number: 0 when an item came back, -1 for a break, otherwise the failure's
// own number. The kind is looked at first, so a break's number is not reported.
int failureOf(Console& console) {
  try {
    console.readItem("");
  } catch (const RunFailure& failure) {
    return failure.kind() == FailureKind::Break ? -1 : failure.number();
  }
  return 0;
}

// Standard output is redirected while the keyboard stays a terminal. The members are built in the
// order they are declared, so files_ must stay ahead of scripted_, and scripted_ ahead of
// console_, which refers into it. The constructor body then fills the file system and clears the
// screen before each test.
class RedirectedOutput : public ::testing::Test {
 protected:
  RedirectedOutput() {
    files_.setCurrentDirectory("/WORK");
    files_.addFile("/WORK/PLAN.DXF", "");
    files_.setFreeSpace(1457664);
    console_.clearScreen();
  }
  // Everything written so far (restoreScreen writes the last block out).
  std::string output() {
    console_.restoreScreen();
    return scripted_.output();
  }

  FakeFileSystem files_;
  ScriptedConsole scripted_{files_, redirected(false, true)};
  Console& console_ = scripted_.console();
};

TEST_F(RedirectedOutput, ListingPromptAndStatementsAsBytes) {
  EXPECT_FALSE(console_.outputIsConsole());
  EXPECT_TRUE(console_.inputIsConsole());
  console_.listFiles("*.DXF");
  console_.showLine("");
  console_.showText("FILE WITHOUT EXTENSION : ");
  scripted_.type("PLAN\r");
  EXPECT_EQ(console_.readItem(""), "PLAN");
  console_.showLine("  line( 10, 183, 110, 115 );");
  // The "? " and the line end after PLAN come from readItem, not from the prompt text. The listing
  // pads the base name to eight characters and ends each line with CR LF.
  EXPECT_EQ(output(),
            "C:\\WORK\r\n"
            "PLAN    .DXF      \r\n"
            " 1457664 Bytes free\r\n"
            "\r\n"
            "FILE WITHOUT EXTENSION : ? PLAN\r\n"
            "  line( 10, 183, 110, 115 );\r\n");
}

TEST_F(RedirectedOutput, TheTypedLineIsShownOnTheScreenOnly) {
  console_.showText("FILE WITHOUT EXTENSION : ");
  scripted_.type("PLAN\r");
  console_.readItem("");
  // Row 1 starts with PLAN itself: neither the prompt nor the "? " reaches the screen, and Enter
  // leaves the cursor at the start of row 2.
  EXPECT_EQ(scripted_.row(1), "PLAN");
  EXPECT_EQ(scripted_.cursorRow(), 2);
  EXPECT_EQ(scripted_.cursorColumn(), 1);
}

TEST_F(RedirectedOutput, ByteRuleLineEndsNullAndControls) {
  // A lone CR and a lone LF inside a text each come out as CR LF.
  console_.showLine("a\rb\nc");
  // The s suffix keeps the null byte and what follows it in the string, so the test can show that
  // only the null is dropped: "n\0ul" becomes "nul".
  console_.showText("n\0ul"s);
  console_.showText("\a\x0b\x0c\x1c\x1d\x1e\x1f\x08\xff\t|");
  EXPECT_EQ(output(), "a\r\nb\r\nc\r\nnul\a\x0b\x0c\x1c\x1d\x1e\x1f\x08\xff\t|"s);
}

// The stream has a column of its own, counted from the bytes shown. A text that would end beyond
// column 80 gets CR LF in front of it, unless it starts in column 1. Here 59 + 21 = 80 fits, so
// the "b" after it is the first text to cause a break.
TEST_F(RedirectedOutput, StreamColumnDrivesTheFitRule) {
  console_.showText(std::string(59, '.'));
  console_.showText(std::string(21, 'a'));  // to column 80: fits
  console_.showText("b");                   // column 81: never wraps, but the rule breaks
  console_.showText("\t");                  // column 9
  console_.showText(std::string(72, 'c'));  // 72 fit after 8 columns
  console_.showText("\x0b");                // from column 81 breaks first, then column 1
  console_.showText(std::string(80, 'd'));  // fits
  // The literal is split because "\x0ce" would be read as a single hexadecimal escape.
  console_.showText("\x0c" "e");            // breaks first; column 2 after it
  console_.showText(std::string(79, 'f'));  // fits
  EXPECT_EQ(output(), std::string(59, '.') + std::string(21, 'a') + "\r\nb\t" +
                          std::string(72, 'c') + "\r\n\x0b" + std::string(80, 'd') +
                          "\r\n\x0c" "e" + std::string(79, 'f'));
}

TEST_F(RedirectedOutput, EditorBellGoesToTheStream) {
  // 255 characters fill the line, so the next x is refused with a bell.
  scripted_.type(std::string(255, 'x'));
  scripted_.gap();
  scripted_.type("x");
  scripted_.gap();
  scripted_.type("\r");
  console_.readItem("");
  // The bell stands before the x's because it goes out at once, while the typed line is written
  // only when Enter ends it. The terminal itself stays silent.
  EXPECT_EQ(output(), "? \a" + std::string(255, 'x') + "\r\n");
  EXPECT_EQ(scripted_.bells(), 0);
}

TEST_F(RedirectedOutput, BreakWritesNothingOfTheLine) {
  // The "? " is already in the stream when Ctrl-C arrives, but the three typed letters are not, so
  // the direct text follows the question mark on the same line.
  scripted_.type("PLA\x03");
  EXPECT_EQ(failureOf(console_), -1);
  console_.writeDirect("*Break*");
  EXPECT_EQ(output(), "? *Break*");
}

TEST_F(RedirectedOutput, WriteDirectFollowsEverythingInOrder) {
  console_.showLine("THE END");
  console_.writeDirect("\r\nFile not found in module QUILMAR  at address 2E4B:00CD\r\n");
  // This reads the stream without restoreScreen, unlike output(). The text held in the block must
  // therefore have been written out by writeDirect itself, ahead of its own bytes.
  EXPECT_EQ(scripted_.output(),
            "THE END\r\n\r\nFile not found in module QUILMAR  at address 2E4B:00CD\r\n");
}

TEST_F(RedirectedOutput, WrittenInLargeBlocks) {
  for (int i = 0; i < 2000; ++i) console_.showLine("  line( 10, 183, 110, 115 );");
  const std::string all = output();
  // Each statement is 28 characters plus CR LF, so 2000 of them make 60000 bytes, which may take
  // two writes at most, including the last one from restoreScreen.
  EXPECT_EQ(all.size(), 2000u * 30u);
  EXPECT_LE(scripted_.streams().writes(), 2);
}

TEST(RedirectedStatements, GoStraightIntoTheBlockOnlyWithoutATerminal) {
  // Without a terminal a statement from column 1 goes into the stream's block without a call,
  // after what was shown before and before what follows; with one, every statement takes the
  // console's own way, where the terminal is brought up to date.
  std::string room = "  line( 10, 183, 110, 115 );\r\n";
  // The size is taken before the buffer grows, so it counts the 30 real bytes including CR LF. A
  // '#' in the output would mean that the padding had been written as text.
  const std::size_t size = room.size();
  room.resize(StatementLine::kRoom, '#');
  const StatementLine statement(room.data(), size);
  FakeFileSystem files;
  MemoryStreams streams(true, false);
  ScreenConsole alone(files, streams, nullptr);
  alone.showText("A");
  EXPECT_FALSE(alone.showStatementFast(statement));  // column 2
  // Ends the line begun by "A", which brings the stream back to column 1, where the fast way can
  // be taken.
  alone.showLine("");
  for (int i = 0; i < 3000; ++i) {
    // A false result must leave the stream as it was, since the same statement is then shown the
    // ordinary way; otherwise it would appear twice. text() is without the line end, which
    // showPrintableLine adds.
    if (!alone.showStatementFast(statement)) alone.showPrintableLine(PrintableText{statement.text()});
  }
  alone.showLine("THE END");
  alone.restoreScreen();
  std::string expected = "A\r\n";
  for (int i = 0; i < 3000; ++i) expected += std::string(statement.text()) + "\r\n";
  EXPECT_EQ(streams.output(), expected + "THE END\r\n");
  // 3 + 3000 * 30 + 9 = 90012 bytes leave in two writes, so mixing the two ways does not write the
  // block out early.
  EXPECT_EQ(streams.writes(), 2);

  ScriptedConsole scripted(files, redirected(false, true));
  // Clearing puts the cursor in column 1, so the refusal below comes from the terminal and not
  // from the column.
  scripted.console().clearScreen();
  EXPECT_FALSE(scripted.console().showStatementFast(statement));
}

TEST(RedirectedInput, BytesActAsKeys) {
  struct Case {
    std::string input;
    std::string item;
  };
  // ESC empties the line, backspace removes the character before the cursor, and byte 0x0B moves
  // to the start of the line, where X then overwrites the P. The s suffix keeps what follows the
  // null byte, and "\xfe" "B" is split because B is a hexadecimal digit.
  const Case cases[] = {
      {"PLAN\r", "PLAN"},
      {"PL\nAN\r", "PLAN"},  // LF does nothing
      {"JUNK\x1bPLAN\r", "PLAN"},
      {"PLANX\b\r", "PLAN"},
      {"PLAN\x7f\r", "PLAN\x7f"},  // 127 is a character here
      {"A\0B\r"s, "A\xfe" "B"},   // byte 0 is taken as 254
      {"PLAN\x0b" "X\r", "XLAN"},
      {"\"PLAN,HOUSE\"\r", "PLAN,HOUSE"},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    ScriptedConsole scripted(files, redirected(true, false, c.input));
    EXPECT_EQ(scripted.console().readItem(""), c.item) << c.input;
  }
}

TEST(RedirectedInput, EndBeforeCarriageReturnFailsWith62) {
  // LF does not end a line, so the first three inputs run out while it is still open. The last one
  // has a complete line, but its comma gets it refused, and the input ends when the item is asked
  // for again.
  for (const std::string input : {"", "PLAN", "PLAN\nHOUSE\n", "PLAN,HOUSE\r"}) {
    FakeFileSystem files;
    ScriptedConsole scripted(files, redirected(true, false, input));
    EXPECT_EQ(failureOf(scripted.console()), 62) << input;
  }
}

TEST(RedirectedInput, CtrlCByteIsTheBreak) {
  FakeFileSystem files;
  ScriptedConsole scripted(files, redirected(true, false, "PL\x03"));
  EXPECT_EQ(failureOf(scripted.console()), -1);
}

TEST(RedirectedInput, NothingPastTheLineIsRead) {
  FakeFileSystem files;
  ScriptedConsole scripted(files, redirected(true, false, "PLAN\rREST"));
  EXPECT_EQ(scripted.console().readItem(""), "PLAN");
  // Reading must stop right after the CR. Fetching input ahead in blocks would also take the four
  // bytes of REST.
  EXPECT_EQ(scripted.streams().inputLeft(), 4u);
}

TEST(RedirectedInput, LineIsShownOnTheScreenWhileOutputIsTheScreen) {
  FakeFileSystem files;
  ScriptedConsole scripted(files, redirected(true, false, "PLAN\r"));
  scripted.console().clearScreen();
  scripted.console().showText("FILE WITHOUT EXTENSION : ");
  scripted.console().readItem("");
  EXPECT_EQ(scripted.row(1), "FILE WITHOUT EXTENSION : ? PLAN");
  // The stream stays empty because the prompt and the line both went to the terminal.
  EXPECT_EQ(scripted.output(), "");
}

TEST(RedirectedInput, BothRedirectedShowNothingOnTheScreen) {
  FakeFileSystem files;
  ScriptedConsole scripted(files, redirected(true, true, "PLAN,X\rPLAN\r"));
  scripted.console().clearScreen();
  EXPECT_EQ(scripted.console().readItem(""), "PLAN");
  scripted.console().restoreScreen();
  // The refused line is shown as it was read, then an empty line and the message, and a new "? "
  // introduces the second try.
  EXPECT_EQ(scripted.output(), "? PLAN,X\r\n\r\nRedo from start\r\n? PLAN\r\n");
  EXPECT_EQ(scripted.screenText(), "");
}

}  // namespace
}  // namespace quilmar
