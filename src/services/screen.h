#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilmar {

// The text screen as the console's rules see it: W x H cells holding bytes, rows 1 to H-1 the
// text area that scrolls, row H the function-key line, and the cursor. Column W+1 is the
// pending wrap: the last byte shown filled column W, and the next one shown first ends the
// line. The model keeps count of what changed in bulk (clears, scrolls, bells) so that a
// terminal can be brought up to date from it.
class Screen {
 public:
  Screen(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int textRows() const { return rows_ - 1; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  void setCursor(int row, int column);

  // One byte by the console's byte table (CR, LF, TAB, 7, 11, 12, 28 to 31 act; the rest are
  // shown as symbols at the cursor).
  void showByte(unsigned char byte);
  // One byte with the meaning of a teletype: CR to column 1, LF to the next row (scrolling
  // the text area on its last row), every other byte a symbol at the cursor.
  void showTeletypeByte(unsigned char byte);
  // Cursor to column 1 of the next row; on row H-1 the text area scrolls up instead.
  void endOfLine();
  // Text area blank, row H redrawn, cursor to row 1, column 1.
  void clear();
  // Moves the text area up by one row; the cursor stays.
  void scrollUp();
  void bell() { ++bells_; }

  bool functionKeyLine() const { return functionKeyLine_; }
  // Switches the function-key line and redraws row H.
  void setFunctionKeyLine(bool on);

  unsigned char cell(int row, int column) const;
  void setCell(int row, int column, unsigned char byte);
  std::string rowText(int row) const;

  // Damage since the last take: whether the whole screen was cleared, how many rows the text
  // area scrolled after that, how many bells sounded.
  bool takeCleared();
  int takeScrolls();
  int takeBells();

 private:
  // The byte's symbol at the cursor, after the pending wrap; the cursor moves on.
  void putSymbol(unsigned char byte);
  void drawFunctionKeyLine();

  int columns_;
  int rows_;
  std::vector<unsigned char> cells_;
  int row_ = 1;
  int column_ = 1;
  bool functionKeyLine_ = false;
  bool cleared_ = false;
  int scrolls_ = 0;
  int bells_ = 0;
};

}  // namespace quilmar
