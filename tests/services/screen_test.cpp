/*
 * Checks a text screen held in memory: cursor movement, cell contents, scrolling, clearing and the
 * function key line in the bottom row. Bytes go in through showByte, where control bytes act on
 * the cursor, or through showTeletypeByte, which treats carriage return and line feed separately.
 * Rows and columns count from 1, and column 81 on an 80-column screen means that a row is full and
 * the wrap is still pending. Scrolls, bells and clears are collected by the screen and fetched
 * with take calls.
 */
#include "services/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace quilmar {
namespace {

struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
};

// Lets a failed comparison print the cursor as (row,column).
std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(" << p.row << "," << p.column << ")";
}

Position cursorOf(const Screen& screen) { return {screen.cursorRow(), screen.cursorColumn()}; }

// One byte of the table at a cursor position: where the cursor goes, and whether the text
// area scrolled. The screen is 80 x 25, so the text area is rows 1 to 24.
struct ByteCase {
  unsigned char byte;
  Position from;
  Position to;
  int scrolls;
};

TEST(ScreenByteTable, MovesTheCursorByTheTable) {
  // A symbol in column 80 moves the cursor to 81 without changing rows; the next symbol or TAB
  // wraps first. From (3,81) a TAB therefore goes to (4,1) and then to (4,9). On row 24 the same
  // wrap scrolls, so 'A' from (24,81) ends at (24,2) with one scroll.
  const ByteCase cases[] = {
      {13, {5, 40}, {6, 1}, 0},
      {10, {5, 40}, {6, 1}, 0},
      {13, {24, 40}, {24, 1}, 1},  // on row H-1 the text area scrolls
      {10, {24, 81}, {24, 1}, 1},
      {9, {3, 1}, {3, 9}, 0},      // TAB to 8k+1 ...
      {9, {3, 8}, {3, 9}, 0},
      {9, {3, 9}, {3, 17}, 0},     // ... always at least one blank
      {9, {3, 80}, {3, 81}, 0},    // the last blank fills column 80: pending wrap
      {9, {3, 81}, {4, 9}, 0},
      {7, {3, 10}, {3, 10}, 0},
      {11, {7, 33}, {1, 1}, 0},
      {28, {3, 10}, {3, 11}, 0},
      {28, {3, 80}, {4, 1}, 0},
      {28, {24, 80}, {24, 80}, 0},  // stays on row H-1
      {29, {3, 10}, {3, 9}, 0},
      {29, {3, 1}, {2, 80}, 0},
      {29, {1, 1}, {1, 1}, 0},
      {30, {3, 10}, {2, 10}, 0},
      {30, {1, 10}, {1, 10}, 0},
      {31, {3, 10}, {4, 10}, 0},
      {31, {24, 10}, {24, 10}, 0},
      {8, {3, 10}, {3, 11}, 0},    // backspace is a symbol
      {'A', {3, 80}, {3, 81}, 0},
      {'A', {3, 81}, {4, 2}, 0},   // the pending wrap comes first
      {'A', {24, 81}, {24, 2}, 1},
      {255, {3, 1}, {3, 2}, 0},
      {0, {3, 1}, {3, 2}, 0},
  };
  for (const ByteCase& c : cases) {
    // A new screen for each case keeps the scroll count of one case out of the next.
    Screen screen(80, 25);
    screen.setCursor(c.from.row, c.from.column);
    screen.showByte(c.byte);
    EXPECT_EQ(cursorOf(screen), c.to) << "byte " << int{c.byte} << " from " << c.from;
    EXPECT_EQ(screen.takeScrolls(), c.scrolls) << "byte " << int{c.byte} << " from " << c.from;
  }
}

TEST(ScreenByteTable, SymbolsLandInTheirCells) {
  Screen screen(80, 25);
  screen.setCursor(3, 79);
  // The bytes take columns 79 and 80, then wrap to row 4. Codes 8 and 127 are stored like letters.
  for (int byte : {int{'x'}, 8, 127, 200}) screen.showByte(static_cast<unsigned char>(byte));
  EXPECT_EQ(screen.cell(3, 79), 'x');
  EXPECT_EQ(screen.cell(3, 80), 8);
  EXPECT_EQ(screen.cell(4, 1), 127);
  EXPECT_EQ(screen.cell(4, 2), 200);
  // Indexes count from 0, so this covers columns 71 to 78, which must stay blank before the first
  // symbol.
  EXPECT_EQ(screen.rowText(3).substr(70, 8), std::string(8, ' '));
}

TEST(ScreenByteTable, TabWritesBlanksOverOldText) {
  Screen screen(80, 25);
  for (char c : std::string(20, '#')) screen.showByte(static_cast<unsigned char>(c));
  screen.setCursor(1, 3);
  // From column 3 the TAB runs to column 9 and overwrites columns 3 to 8 with six blanks. The
  // marks from column 9 on stay.
  screen.showByte(9);
  EXPECT_EQ(screen.rowText(1).substr(0, 12), "##      ####");
}

TEST(ScreenByteTable, BellCountsAndMovesNothing) {
  Screen screen(80, 25);
  screen.showByte(7);
  screen.showByte(7);
  EXPECT_EQ(screen.takeBells(), 2);
  // The first call returned the count and reset it, so a bell is reported once.
  EXPECT_EQ(screen.takeBells(), 0);
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
}

TEST(ScreenScroll, TopRowIsLostAndRowHStays) {
  Screen screen(10, 4);
  screen.setFunctionKeyLine(true);
  // With the key line in row 4, text has rows 1 to 3. The third carriage return comes on row 3 and
  // scrolls once, which drops "ab" and leaves row 4 alone.
  for (char c : std::string("ab\rcd\ref\rgh")) screen.showByte(static_cast<unsigned char>(c));
  EXPECT_EQ(screen.rowText(1), "cd        ");
  EXPECT_EQ(screen.rowText(2), "ef        ");
  EXPECT_EQ(screen.rowText(3), "gh        ");
  // Ten columns hold one whole field of eight; the two left over stay blank.
  EXPECT_EQ(screen.rowText(4), "1         ");
  EXPECT_EQ(screen.takeScrolls(), 1);
}

TEST(ScreenClear, FormFeedBlanksTheTextAreaAndRedrawsRowH) {
  Screen screen(80, 25);
  for (char c : std::string("text\rmore")) screen.showByte(static_cast<unsigned char>(c));
  screen.setFunctionKeyLine(true);
  screen.showByte(12);
  EXPECT_EQ(cursorOf(screen), (Position{1, 1}));
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(25).substr(0, 20), "1       2       3   ");
  // Index 72 is column 73, where the tenth field starts and fills the row to column 80.
  EXPECT_EQ(screen.rowText(25).substr(72), "10      ");
  EXPECT_TRUE(screen.takeCleared());
}

TEST(ScreenFunctionKeyLine, FieldsOfEightColumnsUpToTheWidth) {
  Screen screen(20, 5);
  screen.setFunctionKeyLine(true);
  // Two fields take 16 of the 20 columns. A third would not fit whole, so the last four stay
  // blank.
  EXPECT_EQ(screen.rowText(5), "1       2           ");
  screen.setFunctionKeyLine(false);
  EXPECT_EQ(screen.rowText(5), std::string(20, ' '));
}

TEST(ScreenTeletype, CarriageReturnAndLineFeedAreSeparate) {
  Screen screen(80, 25);
  screen.setCursor(24, 30);
  // Here a line feed keeps the column: "ab" ends before column 32 and "cd" starts there, one row
  // lower. Only the carriage return goes back to column 1. Both line feeds come on row 24, so each
  // scrolls, and "ab" ends up in row 22.
  for (char c : std::string("ab\ncd\r\nef")) screen.showTeletypeByte(static_cast<unsigned char>(c));
  EXPECT_EQ(cursorOf(screen), (Position{24, 3}));
  EXPECT_EQ(screen.rowText(22).substr(29, 2), "ab");
  EXPECT_EQ(screen.rowText(23).substr(31, 2), "cd");
  EXPECT_EQ(screen.rowText(24).substr(0, 2), "ef");
  EXPECT_EQ(screen.takeScrolls(), 2);
}

}  // namespace
}  // namespace quilmar
