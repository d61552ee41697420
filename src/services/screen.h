#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilmar {

// The text screen as the console's rules see it: W x H cells holding bytes, rows 1 to H-1 the
// text area that scrolls, row H the function-key line, and the cursor. Column W+1 is the
// pending wrap: the last byte shown filled column W, and the next one shown first ends the
// line. The model keeps what changed since a terminal was last brought up to date from it: a
// clear, the columns written on each row, the bells; a watcher hears of every scroll before
// it happens (and of a clear), so that the row leaving the top can be shown first.
class Screen {
 public:
  class ScrollWatcher {
   public:
    virtual void beforeScroll() = 0;
    virtual void beforeClear() = 0;

   protected:
    ~ScrollWatcher() = default;
  };

  Screen(int columns, int rows);

  void setScrollWatcher(ScrollWatcher* watcher) { watcher_ = watcher; }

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
  // The bytes by the byte table, as showByte one at a time.
  void showBytes(std::string_view bytes);
  // Bytes that the byte table shows as symbols (none of them acts), as showBytes would.
  void showSymbols(std::string_view symbols);
  // Text area blank, row H redrawn, cursor to row 1, column 1.
  void clear();
  // Moves the text area up by one row; the cursor stays.
  void scrollUp();
  // Takes a new size, as when the window changed: the text area keeps its rows from the top
  // down to the cursor's (the top ones go when the cursor's row is below the new text area),
  // each cut or filled with blanks to the new width; row H is drawn again on the new last row;
  // the cursor keeps its place on its row. Returns how many rows went from the top. Every
  // cell counts as changed.
  int resize(int columns, int rows);
  void bell() { ++bells_; }

  bool functionKeyLine() const { return functionKeyLine_; }
  // Switches the function-key line and redraws row H.
  void setFunctionKeyLine(bool on);

  unsigned char cell(int row, int column) const { return cells_[index(row, column)]; }
  void setCell(int row, int column, unsigned char byte) {
    cells_[index(row, column)] = byte;
    markChanged(row, column);
  }
  std::string rowText(int row) const;
  // The cells of `row` from `column` on.
  const unsigned char* cellsFrom(int row, int column) const { return &cells_[index(row, column)]; }

  // The columns written on `row` since the last takeChanged: first and last, first 0 when
  // none. Every row counts as written after markAllChanged.
  struct Changed {
    int first = 0;
    int last = 0;
  };
  Changed takeChanged(int row);
  // The rows that may have been written since the last takeChangedRows: first and last,
  // first 0 when none.
  Changed takeChangedRows();
  void markAllChanged();

  // Damage since the last take: whether the whole screen was cleared, how many rows the text
  // area scrolled after that, how many bells sounded.
  bool takeCleared();
  int takeScrolls();
  int takeBells();

 private:
  // The text area's rows are kept as a ring, so that a scroll moves no cells; row H comes last.
  int storedRow(int row) const {
    if (row == rows_) return row - 1;
    const int stored = row - 1 + topRow_;
    return stored >= rows_ - 1 ? stored - (rows_ - 1) : stored;
  }
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(storedRow(row) * columns_ + (column - 1));
  }
  void markChanged(int row, int column) { markChanged(row, column, column); }
  void markChanged(int row, int first, int last) {
    Changed& changed = changed_[static_cast<std::size_t>(row - 1)];
    if (changed.first == 0 || first < changed.first) changed.first = first;
    if (last > changed.last) changed.last = last;
    if (changedRows_.first == 0 || row < changedRows_.first) changedRows_.first = row;
    if (row > changedRows_.last) changedRows_.last = row;
  }
  // The byte's symbol at the cursor, after the pending wrap; the cursor moves on.
  void putSymbol(unsigned char byte);
  void drawFunctionKeyLine();

  int columns_;
  int rows_;
  std::vector<unsigned char> cells_;
  int topRow_ = 0;  // where row 1 is kept
  std::vector<Changed> changed_;
  Changed changedRows_;
  ScrollWatcher* watcher_ = nullptr;
  int row_ = 1;
  int column_ = 1;
  bool functionKeyLine_ = false;
  bool cleared_ = false;
  int scrolls_ = 0;
  int bells_ = 0;
};

}  // namespace quilmar
