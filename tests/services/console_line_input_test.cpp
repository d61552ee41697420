// readItem at the terminal: key sequences as a terminal sends them, the item they give, the
// "Redo from start" answers, the bells, and the line on the screen while it is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "dos_rules/run_failure.h"
#include "support/fake_file_system.h"
#include "support/scripted_console.h"

namespace quilmar {
namespace {

// Plays scripted key bytes into a console, then checks what readItem returns and what it leaves on
// the screen. A test queues its whole script before the call, because readItem does not return
// until a line is taken. A script that ends before Enter makes it throw RunFailure, and two tests
// use that to look at a line still being typed. Afterwards the scripted console tells the rows,
// the cursor, the bells and how the cursor stood at each wait. The tests at the end cover the
// break, the closing prompt and giving the terminal back.
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kHome = "\x1b[H";
// End comes with the prefix ESC O and Home with ESC [, so the tests meet both.
const std::string kEnd = "\x1bOF";
const std::string kInsert = "\x1b[2~";
const std::string kDelete = "\x1b[3~";
// The 5 after the semicolon is the modifier, 1 plus 4 for Ctrl.
const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kCtrlRight = "\x1b[1;5C";
const std::string kCtrlEnd = "\x1b[1;5F";
const std::string kBackspace = "\x7f";
const std::string kEsc = "\x1b";  // alone in its chunk: the Esc key after the wait

class ConsoleLineInput : public ::testing::Test {
 protected:
  ConsoleLineInput() { console_.clearScreen(); }

  // Each chunk arrives at once (its characters form groups); time passes between chunks.
  void typeChunks(const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) {
      scripted_.type(chunk);
      // The gap keeps a lone Esc a key of its own: ESC and a letter in one chunk are read as Alt
      // with that letter.
      scripted_.gap();
    }
  }
  int redos() {
    int count = 0;
    for (int row = 1; row <= 24; ++row) count += scripted_.row(row) == "Redo from start";
    return count;
  }

  // Members are initialised in the order declared, and each of these three needs the one before
  // it, so the order must stay.
  FakeFileSystem files_;
  ScriptedConsole scripted_{files_};
  Console& console_ = scripted_.console();
};

// The item is what readItem must return after any redo; redos and bells stay 0 unless a case names
// them.
struct Typed {
  const char* what;
  std::vector<std::string> chunks;
  std::string item;
  int redos = 0;
  int bells = 0;
};

TEST_F(ConsoleLineInput, KeySequencesGiveTheirItem) {
  const std::string c255(255, 'c');
  // Typing overwrites unless Ins came just before. In "Tab in overwrite mode" Q lands on A, the
  // Tab blanks the seven columns up to 8, X replaces I, and J stays. "Ctrl-Left twice" goes from
  // the end to THREE, then to TWO, where X replaces the T. A case with a redo needs a further
  // Enter in its chunks, or the script runs out. At 250 characters a group of eight would make
  // 258, so none of it is taken and one bell rings.
  const Typed cases[] = {
      {"blanks around", {"  PLAN  \r"}, "PLAN"},
      {"Home then Enter", {"PLAN", kHome, "\r"}, "PLAN"},
      {"comma is a second item", {"PLAN,HOUSE\r", "PLAN\r"}, "PLAN", 1},
      {"comma inside quotes", {"\"PLAN,HOUSE\"\r"}, "PLAN,HOUSE"},
      {"no closing quote", {"\"PLAN\r"}, "PLAN"},
      {"blanks inside quotes", {"  \" PL AN \"  \r"}, " PL AN "},
      {"text after the closing quote", {"\"PLAN\"X\r", "\r"}, "", 1},
      {"empty line", {"\r"}, ""},
      {"blanks only", {"    \r"}, ""},
      {"quotes inside a plain item", {"PL\"AN\r"}, "PL\"AN"},
      {"Backspace at the end", {"PLANX", kBackspace, "\r"}, "PLAN"},
      {"Backspace at p = 0 deletes the first", {"XPLAN", kHome, kBackspace, "\r"}, "PLAN"},
      {"Backspace on an empty line", {kBackspace, "\b", "PLAN\r"}, "PLAN"},
      {"Del", {"PXLAN", kHome, kRight, kDelete, "\r"}, "PLAN"},
      {"Del at the end does nothing", {"PLAN", kDelete, "\r"}, "PLAN"},
      {"Right arrow at the end adds a blank", {"PLAN", kRight, kRight, "X\r"}, "PLAN  X"},
      {"trailing blank from Right is dropped", {"PLAN", kRight, "\r"}, "PLAN"},
      {"Left arrow at p = 0 does nothing", {kLeft, "PLAN\r"}, "PLAN"},
      {"overwrite after Home", {"PLAN", kHome, "XY\r"}, "XYAN"},
      {"insert after Ins", {"PLAN", kHome, kInsert, "XY\r"}, "XYPLAN"},
      {"Ctrl-R is Ins", {"PLAN", kHome, "\x12", "XY\r"}, "XYPLAN"},
      {"a move ends insert mode", {"PLAN", kHome, kInsert, kRight, "XY\r"}, "PXYN"},
      {"Backspace keeps insert mode", {"PLAN", kHome, kRight, kInsert, kBackspace, "XY\r"}, "XYLAN"},
      {"Ctrl-Left twice", {"ONE TWO THREE", kCtrlLeft, kCtrlLeft, "X\r"}, "ONE XWO THREE"},
      {"Ctrl-Left over non-word bytes", {"A.B..", kCtrlLeft, "X\r"}, "A.X.."},
      {"Ctrl-B is Ctrl-Left", {"ONE TWO", "\x02", "X\r"}, "ONE XWO"},
      {"Ctrl-Right from the start", {"ONE TWO", kHome, kCtrlRight, "X\r"}, "ONE XWO"},
      {"Ctrl-Right to the end", {"ONE TWO", kHome, kCtrlRight, kCtrlRight, "X\r"}, "ONE TWOX"},
      {"Ctrl-End deletes to the end", {"PLANXYZ", kLeft, kLeft, kLeft, kCtrlEnd, "\r"}, "PLAN"},
      {"Ctrl-E is Ctrl-End", {"PLANXYZ", kLeft, kLeft, kLeft, "\x05", "\r"}, "PLAN"},
      {"Esc deletes the line", {"JUNK", kEsc, "PLAN\r"}, "PLAN"},
      {"Ctrl-U deletes the line", {"JUNK", "\x15", "PLAN\r"}, "PLAN"},
      {"Tab to the next multiple of 8", {"AB\tC\r"}, "AB      C"},
      {"Tab from a multiple of 8 gives 8", {"ABCDEFGH\tC\r"}, "ABCDEFGH        C"},
      {"Tab in overwrite mode", {"ABCDEFGHIJ", kHome, "Q\tX\r"}, "Q       XJ"},
      {"End", {"PLA", kHome, kEnd, "N\r"}, "PLAN"},
      {"Ctrl-J does nothing", {"PL\nAN\r"}, "PLAN"},
      {"function keys do nothing", {"PL", "\x1bOP", "\x1b[24~", "AN\r"}, "PLAN"},
      {"Up arrow rings", {"PL", "\x1b[A", "AN\r"}, "PLAN", 0, 1},
      {"Alt-letter rings", {"PL", "\x1bx", "AN\r"}, "PLAN", 0, 1},
      {"Shift-F1 rings", {"PL", "\x1b[1;2P", "AN\r"}, "PLAN", 0, 1},
      {"Ctrl-G rings", {"PL\aAN\r"}, "PLAN", 0, 1},
      {"Ctrl codes that are characters", {"A\x01\x04\x1a" "B\r"}, "A\x01\x04\x1a" "B"},
      {"bytes above 127 are characters", {"\xc3\xa9\r"}, "\xc3\xa9"},
      {"255 characters", {c255.substr(0, 200), c255.substr(200), "\r"}, c255},
      {"the 256th character rings", {c255, "d", "\r"}, c255, 0, 1},
      {"a group that would pass 255 is refused whole", {std::string(250, 'c'), "dddddddd", "\r"},
       std::string(250, 'c'), 0, 1},
  };
  for (const Typed& typed : cases) {
    // Each case has its own console, so bells and "Redo from start" rows are not carried over from
    // the case before.
    FakeFileSystem files;
    ScriptedConsole scripted(files);
    scripted.console().clearScreen();
    for (const std::string& chunk : typed.chunks) {
      scripted.type(chunk);
      scripted.gap();
    }
    std::string item;
    // A failure, such as a script that runs out, is noted against its case and the loop goes on
    // with the next.
    try {
      item = scripted.console().readItem("");
    } catch (const RunFailure& failure) {
      ADD_FAILURE() << typed.what << ": failure " << int{failure.number()};
      continue;
    }
    EXPECT_EQ(item, typed.item) << typed.what;
    int redoRows = 0;
    for (int row = 1; row <= 24; ++row) redoRows += scripted.row(row) == "Redo from start";
    EXPECT_EQ(redoRows, typed.redos) << typed.what;
    EXPECT_EQ(scripted.bells(), typed.bells) << typed.what;
  }
}

TEST_F(ConsoleLineInput, TypedAheadCharactersComeInGroupsOfSixteen) {
  // 300 characters at once: 15 groups of 16 fit (240), the next three would pass 255 and are
  // refused with a bell each, the last group of 12 fits again.
  typeChunks({std::string(300, 'g') + "\r"});
  EXPECT_EQ(console_.readItem(""), std::string(252, 'g'));
  // The bell is for the group, not the character: 48 characters are refused for 3 bells.
  EXPECT_EQ(scripted_.bells(), 3);
}

TEST_F(ConsoleLineInput, PromptRowWhileTyping) {
  console_.showText("FILE WITHOUT EXTENSION : ");
  typeChunks({"PLAN"});
  EXPECT_THROW(console_.readItem(""), RunFailure);  // the script ends before Enter
  // The question mark and the blank after it come from readItem, not from the text shown before.
  EXPECT_EQ(scripted_.row(1), "FILE WITHOUT EXTENSION : ? PLAN");
}

TEST_F(ConsoleLineInput, RedoShowsItsRowsAndAsksAgainWithoutTheQuestion) {
  console_.showText("FILE WITHOUT EXTENSION : ");
  typeChunks({"PLAN,HOUSE\r", "SITE\r"});
  // One call takes both lines: the refused one is never returned to the caller.
  EXPECT_EQ(console_.readItem(""), "SITE");
  EXPECT_EQ(scripted_.screenText(),
            "FILE WITHOUT EXTENSION : ? PLAN,HOUSE\n"
            "\n"
            "Redo from start\n"
            "? SITE");
  // The second question stands on row 4, and Enter moves on to row 5.
  EXPECT_EQ(scripted_.cursorRow(), 5);
  EXPECT_EQ(scripted_.cursorColumn(), 1);
}

TEST_F(ConsoleLineInput, CursorIsShownWhileTypingInTheShapeOfTheMode) {
  console_.showText("FILE WITHOUT EXTENSION : ");
  typeChunks({"PL", kInsert, "\r"});
  console_.readItem("");
  const auto& waits = scripted_.terminal().waits();
  // One wait for each chunk: before PL, before Ins and before Enter. The size is asserted first
  // because the entries are then indexed.
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_TRUE(waits[0].visible);
  EXPECT_EQ(waits[0].shape, platform::CursorShape::Underline);
  // The text takes 25 columns and "? " two more, so typing starts in column 28; after PL the
  // cursor is in column 30.
  EXPECT_EQ(waits[0].column, 28);
  EXPECT_EQ(waits[1].column, 30);
  EXPECT_EQ(waits[2].shape, platform::CursorShape::Block);
  EXPECT_FALSE(scripted_.cursorVisible());  // hidden again once the line is taken
}

TEST_F(ConsoleLineInput, FiftyThreeCharactersFillTheRowAndTheCursorShowsBelow) {
  console_.showText("FILE WITHOUT EXTENSION : ");
  // 27 columns are in use before the typing, and 27 + 53 = 80, the full width.
  typeChunks({std::string(53, 'n')});
  EXPECT_THROW(console_.readItem(""), RunFailure);
  EXPECT_EQ(scripted_.row(1), "FILE WITHOUT EXTENSION : ? " + std::string(53, 'n'));
  ASSERT_FALSE(scripted_.terminal().waits().empty());
  EXPECT_EQ(scripted_.terminal().waits().back().row, 2);
  EXPECT_EQ(scripted_.terminal().waits().back().column, 1);
}

TEST_F(ConsoleLineInput, LongLineScrollsOnTheLastRowAndShrinksBack) {
  for (int i = 0; i < 23; ++i) console_.showLine("filler");
  // readItem adds its own "? " to this one, so the line starts with four columns. With 100
  // characters it takes 104 and needs a second row of 24.
  console_.showText("? ");
  typeChunks({std::string(100, 'a'), kEsc, "ok\r"});
  EXPECT_EQ(console_.readItem(""), "ok");
  // The line started on row 24 and scrolled up by one when it ran onto a second row.
  EXPECT_EQ(scripted_.row(22), "filler");
  EXPECT_EQ(scripted_.row(23), "? ? ok");
  EXPECT_EQ(scripted_.row(24), "");  // the long line's second row, blanked by Esc
  EXPECT_EQ(scripted_.cursorRow(), 24);
}

TEST_F(ConsoleLineInput, EnterMovesOnFromTheCursorRow) {
  // Enter with the cursor on the first row of a two-row line: the end of line starts there.
  typeChunks({std::string(100, 'e'), kHome, "\r"});
  console_.readItem("");
  console_.showText("next");
  // The line takes 2 + 100 = 102 columns, so 22 of its characters are on row 2. Enter does not
  // clear them: "next" covers four and 18 remain.
  EXPECT_EQ(scripted_.row(2), "next" + std::string(18, 'e'));
}

TEST_F(ConsoleLineInput, CtrlTSwitchesTheFunctionKeyLineUntilTheEnd) {
  typeChunks({"\x14", "PLAN\r"});
  EXPECT_EQ(console_.readItem(""), "PLAN");
  EXPECT_EQ(scripted_.row(25).substr(0, 17), "1       2       3");
  console_.clearScreen();
  // Clearing the screen keeps the function key line once it is switched on; restoring the screen
  // takes it away.
  EXPECT_EQ(scripted_.row(25).substr(0, 1), "1");
  console_.restoreScreen();
  EXPECT_EQ(scripted_.row(25), "");
}

TEST_F(ConsoleLineInput, CtrlCRaisesBreakWithTheCursorAfterTheText) {
  typeChunks({"PLAN", kHome, "\x03"});
  try {
    console_.readItem("");
    FAIL() << "no break";
  } catch (const RunFailure& failure) {
    // The kind is checked because a script that runs out also ends in a RunFailure.
    EXPECT_EQ(failure.kind(), FailureKind::Break);
  }
  console_.writeDirect("*Break*");
  // Home had put the cursor on the P. The break moves it behind the text first, or "*Break*" would
  // have covered PLAN.
  EXPECT_EQ(scripted_.row(1), "? PLAN*Break*");
  EXPECT_FALSE(scripted_.cursorVisible());
}

TEST_F(ConsoleLineInput, ClosingPromptWaitsForAKeyTypedAfterTheDiscard) {
  scripted_.type("abc");  // typed before the prompt
  scripted_.gap();
  scripted_.type("x");  // typed during the pause
  scripted_.gap();
  scripted_.type("\x03");  // the key that ends the wait, Ctrl-C included
  scripted_.type("z");
  console_.awaitKeyPress();
  EXPECT_GE(scripted_.terminal().pausedMs(), 300);
  // Only z is left, so the earlier characters were discarded and a single key ended the wait.
  // Ctrl-C counts as that key here and raises no break, unlike in readItem.
  ASSERT_EQ(scripted_.terminal().script().size(), 1u);
  EXPECT_EQ(scripted_.terminal().script().front(), 'z');
}

TEST_F(ConsoleLineInput, RestoreGivesTheTerminalBackOnceWithTheCursorWhereItIs) {
  console_.showLine("THE END");
  console_.restoreScreen();
  // A second restore must do nothing, so the terminal sees one end, not two.
  console_.restoreScreen();
  EXPECT_EQ(scripted_.terminal().ends(), 1);
  EXPECT_FALSE(scripted_.terminal().rawMode());
  EXPECT_TRUE(scripted_.cursorVisible());
  EXPECT_EQ(scripted_.terminal().cursorRow(), 2);
  EXPECT_EQ(scripted_.terminal().cursorColumn(), 1);
  EXPECT_EQ(scripted_.terminal().cursorShape(), platform::CursorShape::Default);
}

}  // namespace
}  // namespace quilmar
