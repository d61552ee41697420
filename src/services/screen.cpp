#include "services/screen.h"

#include <algorithm>
#include <string>

namespace quilmar {

namespace {
constexpr unsigned char kBlank = ' ';
constexpr int kTabWidth = 8;
constexpr int kFunctionKeyField = 8;
}  // namespace

Screen::Screen(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 2)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), kBlank) {}

void Screen::setCursor(int row, int column) {
  row_ = std::clamp(row, 1, textRows());
  column_ = std::clamp(column, 1, columns_ + 1);
}

unsigned char Screen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

void Screen::setCell(int row, int column, unsigned char byte) {
  cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))] = byte;
}

std::string Screen::rowText(int row) const {
  const auto first = cells_.begin() + (row - 1) * columns_;
  return std::string(first, first + columns_);
}

void Screen::scrollUp() {
  const auto textCells = static_cast<std::ptrdiff_t>(textRows()) * columns_;
  std::copy(cells_.begin() + columns_, cells_.begin() + textCells, cells_.begin());
  std::fill(cells_.begin() + textCells - columns_, cells_.begin() + textCells, kBlank);
  ++scrolls_;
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
  if (column_ == columns_ + 1) endOfLine();
  setCell(row_, column_, byte);
  ++column_;
}

void Screen::showByte(unsigned char byte) {
  switch (byte) {
    case 13:
    case 10:
      endOfLine();
      return;
    case 9:
      do {
        putSymbol(kBlank);
      } while (column_ % kTabWidth != 1);
      return;
    case 7:
      bell();
      return;
    case 11:
      row_ = column_ = 1;
      return;
    case 12:
      clear();
      return;
    case 28:
      if (column_ >= columns_) {
        if (row_ < textRows()) {
          ++row_;
          column_ = 1;
        }
      } else {
        ++column_;
      }
      return;
    case 29:
      if (column_ > 1) {
        column_ = std::min(column_ - 1, columns_);
      } else if (row_ > 1) {
        --row_;
        column_ = columns_;
      }
      return;
    case 30:
      if (row_ > 1) --row_;
      return;
    case 31:
      if (row_ < textRows()) ++row_;
      return;
    default:
      putSymbol(byte);
      return;
  }
}

void Screen::showTeletypeByte(unsigned char byte) {
  if (byte == 13) {
    column_ = 1;
  } else if (byte == 10) {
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
  std::fill(cells_.begin(), cells_.end(), kBlank);
  drawFunctionKeyLine();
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
