#include "services/screen_mirror.h"

#include <algorithm>
#include <string>

namespace quilmar {

namespace {
constexpr unsigned char kBlank = ' ';
}

ScreenMirror::ScreenMirror(Screen& screen, platform::Terminal& terminal)
    : screen_(screen), terminal_(terminal),
      shown_(static_cast<std::size_t>(screen.columns()) * static_cast<std::size_t>(screen.rows()),
             kBlank) {}

unsigned char& ScreenMirror::shown(int row, int column) {
  return shown_[static_cast<std::size_t>((row - 1) * screen_.columns() + (column - 1))];
}

void ScreenMirror::sync(bool cursorVisible, platform::CursorShape shape) {
  const int columns = screen_.columns();
  const int textRows = screen_.textRows();
  if (screen_.takeCleared()) {
    for (int row = 1; row <= screen_.rows(); ++row) terminal_.clearRow(row);
    std::fill(shown_.begin(), shown_.end(), kBlank);
  }
  const int scrolls = screen_.takeScrolls();
  if (scrolls >= textRows) {
    for (int row = 1; row <= textRows; ++row) terminal_.clearRow(row);
    std::fill(shown_.begin(), shown_.begin() + textRows * columns, kBlank);
  } else if (scrolls > 0) {
    terminal_.scrollTextArea(scrolls);
    const auto textCells = shown_.begin() + textRows * columns;
    std::copy(shown_.begin() + scrolls * columns, textCells, shown_.begin());
    std::fill(textCells - scrolls * columns, textCells, kBlank);
  }
  for (int row = 1; row <= screen_.rows(); ++row) {
    int first = 0;
    int last = 0;
    for (int column = 1; column <= columns; ++column) {
      if (screen_.cell(row, column) != shown(row, column)) {
        if (first == 0) first = column;
        last = column;
      }
    }
    if (first == 0) continue;
    std::string run;
    for (int column = first; column <= last; ++column) {
      run.push_back(static_cast<char>(screen_.cell(row, column)));
      shown(row, column) = screen_.cell(row, column);
    }
    terminal_.putCells(row, first, run);
  }
  for (int bells = screen_.takeBells(); bells > 0; --bells) terminal_.bell();
  if (cursorVisible) {
    terminal_.showCursor(screen_.cursorRow(), std::min(screen_.cursorColumn(), columns), shape);
  } else {
    terminal_.hideCursor();
  }
  terminal_.flush();
}

}  // namespace quilmar
