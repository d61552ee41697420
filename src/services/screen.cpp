/*
 * Keeps a text screen in memory and records what changes on it, so that a terminal can be brought
 * up to date later from that record. Incoming bytes are split into symbols, which fill cells and
 * widen the changed ranges, and actions, which move the cursor, scroll, clear or ring. The watcher
 * is called before a scroll or clear touches the cells, since both discard ranges not yet taken.
 * Taking a record also resets it.
 */
#include "services/screen.h"

#include <algorithm>
#include <string>

#include "services/control_bytes.h"

namespace quilmar {

namespace {
constexpr unsigned char kBlank = ' ';
constexpr int kTabWidth = 8;
constexpr int kFunctionKeyField = 8;

// A byte that the byte table shows as a symbol, with no other effect.
bool isPlainSymbol(unsigned char byte) {
  // These cases must match those of showByte: showBytes copies whatever passes here straight into
  // the cells, so an acting byte left out would be shown instead of obeyed.
  switch (byte) {
    case control::kBell:
    case control::kTab:
    case control::kLineFeed:
    case control::kHome:
    case control::kClearScreen:
    case control::kCarriageReturn:
    case control::kCursorRight:
    case control::kCursorLeft:
    case control::kCursorUp:
    case control::kCursorDown:
      return false;
    default:
      return true;
  }
}
}  // namespace

// Two rows at least, so that one text row remains above row H; the clamping in setCursor relies on
// it.
Screen::Screen(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 2)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), kBlank),
      changed_(static_cast<std::size_t>(rows_)) {}

void Screen::setCursor(int row, int column) {
  row_ = std::clamp(row, 1, textRows());
  column_ = std::clamp(column, 1, columns_ + 1);
}

Screen::Changed Screen::takeChanged(int row) {
  Changed& changed = changed_[static_cast<std::size_t>(row - 1)];
  const Changed taken = changed;
  changed = Changed{};
  return taken;
}

Screen::Changed Screen::takeChangedRows() {
  const Changed taken = changedRows_;
  changedRows_ = Changed{};
  return taken;
}

void Screen::markAllChanged() {
  for (Changed& changed : changed_) changed = Changed{1, columns_};
  changedRows_ = Changed{1, rows_};
}

std::string Screen::rowText(int row) const {
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 1));
  return std::string(first, first + columns_);
}

void Screen::scrollUp() {
  // Told first, while row 1 still has its cells and its changed range.
  if (watcher_) watcher_->beforeScroll();
  // Row 1 goes; kept where it was, it comes back blank as the last row of the text area.
  const auto leaving = cells_.begin() + static_cast<std::ptrdiff_t>(index(1, 1));
  std::fill(leaving, leaving + columns_, kBlank);
  // With 25 rows the ring has 24 places, so a topRow_ of 23 is followed by 0.
  topRow_ = topRow_ + 1 == textRows() ? 0 : topRow_ + 1;
  // What changed moves up with the rows; the row coming in is as blank as a scrolled terminal
  // makes it.
  const auto textChanged = changed_.begin() + textRows();
  std::copy(changed_.begin() + 1, textChanged, changed_.begin());
  *(textChanged - 1) = Changed{};
  // The last row is left as it is: the range may then be too wide, but never misses a changed row.
  // A 0 for no changes stays 0.
  if (changedRows_.first > 1) --changedRows_.first;
  ++scrolls_;
}

int Screen::resize(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 2);
  const int newTextRows = rows - 1;
  // With the cursor on row 20 and a new height of 11, 10 text rows remain and 10 are dropped: old
  // row 11 becomes row 1, the cursor's row 10.
  const int dropped = std::max(0, row_ - newTextRows);
  std::vector<unsigned char> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                                   kBlank);
  for (int row = 1; row <= newTextRows && row + dropped <= textRows(); ++row) {
    // This reads through the old ring and width, so columns_, rows_ and topRow_ may be replaced
    // only after the copy.
    const unsigned char* from = cellsFrom(row + dropped, 1);
    std::copy(from, from + std::min(columns, columns_),
              cells.begin() + static_cast<std::ptrdiff_t>((row - 1) * columns));
  }
  columns_ = columns;
  rows_ = rows;
  cells_ = std::move(cells);
  topRow_ = 0;
  changed_.assign(static_cast<std::size_t>(rows_), Changed{});
  changedRows_ = Changed{};
  row_ -= dropped;
  column_ = std::min(column_, columns_ + 1);
  drawFunctionKeyLine();
  markAllChanged();
  return dropped;
}

void Screen::endOfLine() {
  column_ = 1;
  if (row_ == textRows()) {
    scrollUp();
  } else {
    ++row_;
  }
}

void Screen::putSymbol(unsigned char byte) {
  // The wrap waits for the next symbol, so filling the last cell of the text area does not scroll
  // it. At 80 columns the 80th byte leaves the cursor at 81 and the next one starts a row.
  if (column_ == columns_ + 1) endOfLine();
  setCell(row_, column_, byte);
  ++column_;
}

void Screen::showBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t run = 0;
    while (run < bytes.size() && isPlainSymbol(static_cast<unsigned char>(bytes[run]))) ++run;
    if (run == 0) {
      showByte(static_cast<unsigned char>(bytes.front()));
      bytes.remove_prefix(1);
      continue;
    }
    showSymbols(bytes.substr(0, run));
    bytes.remove_prefix(run);
  }
}

void Screen::showSymbols(std::string_view symbols) {
  // Into the row at once, up to its end.
  while (!symbols.empty()) {
    if (column_ == columns_ + 1) endOfLine();
    const std::size_t room = static_cast<std::size_t>(columns_ + 1 - column_);
    const std::size_t taken = std::min(symbols.size(), room);
    std::copy(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(taken),
              cells_.begin() + static_cast<std::ptrdiff_t>(index(row_, column_)));
    // The copy bypasses setCell, so the range is marked here.
    markChanged(row_, column_, column_ + static_cast<int>(taken) - 1);
    column_ += static_cast<int>(taken);
    symbols.remove_prefix(taken);
  }
}

void Screen::showByte(unsigned char byte) {
  switch (byte) {
    case control::kCarriageReturn:
    case control::kLineFeed:
      // Either byte ends the line, so CR followed by LF ends two lines here, but only one in
      // showTeletypeByte.
      endOfLine();
      return;
    case control::kTab:
      // At least one blank is written, then more until the cursor reaches column 9, 17 and so on:
      // 8 goes to 9, 9 to 17.
      do {
        putSymbol(kBlank);
      } while (column_ % kTabWidth != 1);
      return;
    case control::kBell:
      bell();
      return;
    case control::kHome:
      row_ = column_ = 1;
      return;
    case control::kClearScreen:
      clear();
      return;
    case control::kCursorRight:
      // This includes the pending wrap at W+1. On the last text row the cursor stays put, without
      // a scroll.
      if (column_ >= columns_) {
        if (row_ < textRows()) {
          ++row_;
          column_ = 1;
        }
      } else {
        ++column_;
      }
      return;
    case control::kCursorLeft:
      if (column_ > 1) {
        column_ = std::min(column_ - 1, columns_);
      } else if (row_ > 1) {
        --row_;
        column_ = columns_;
      }
      return;
    case control::kCursorUp:
      if (row_ > 1) --row_;
      return;
    case control::kCursorDown:
      if (row_ < textRows()) ++row_;
      return;
    default:
      putSymbol(byte);
      return;
  }
}

void Screen::showTeletypeByte(unsigned char byte) {
  if (byte == control::kCarriageReturn) {
    column_ = 1;
  } else if (byte == control::kLineFeed) {
    if (row_ == textRows()) {
      scrollUp();
    } else {
      ++row_;
    }
  } else {
    putSymbol(byte);
  }
}

void Screen::clear() {
  if (watcher_) watcher_->beforeClear();
  std::fill(cells_.begin(), cells_.end(), kBlank);
  topRow_ = 0;
  // Reset before the function-key line is drawn, because the marks that drawing makes must survive
  // for the terminal to show it.
  std::fill(changed_.begin(), changed_.end(), Changed{});
  changedRows_ = Changed{};
  if (functionKeyLine_) drawFunctionKeyLine();
  row_ = column_ = 1;
  cleared_ = true;
  scrolls_ = 0;
}

void Screen::setFunctionKeyLine(bool on) {
  functionKeyLine_ = on;
  drawFunctionKeyLine();
}

void Screen::drawFunctionKeyLine() {
  for (int column = 1; column <= columns_; ++column) setCell(rows_, column, kBlank);
  if (!functionKeyLine_) return;
  // W/8 fields of 8 columns, numbered from 1; no function key has a text.
  for (int field = 0; field < columns_ / kFunctionKeyField; ++field) {
    // At 80 columns there are 10 fields; the last starts at column 73 and shows 10.
    const std::string number = std::to_string(field + 1);
    for (std::size_t i = 0; i < number.size(); ++i) {
      setCell(rows_, field * kFunctionKeyField + 1 + static_cast<int>(i),
              static_cast<unsigned char>(number[i]));
    }
  }
}

bool Screen::takeCleared() {
  const bool cleared = cleared_;
  cleared_ = false;
  return cleared;
}

int Screen::takeScrolls() {
  const int scrolls = scrolls_;
  scrolls_ = 0;
  return scrolls;
}

int Screen::takeBells() {
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

}  // namespace quilmar
