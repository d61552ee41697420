/*
 * Carries the screen model's changes to a terminal and keeps the two in step across scrolls. As
 * the model's watcher it draws outstanding changes before a scroll or clear, and counts scrolls so
 * that several can be sent together once something must be drawn or cleared, or at sync. The model
 * must outlive it, because the destructor detaches the watcher.
 */
#include "services/screen_mirror.h"

#include <algorithm>
#include <string_view>

namespace quilmar {

ScreenMirror::ScreenMirror(Screen& screen, platform::Terminal& terminal)
    : screen_(screen), terminal_(terminal) {
  screen_.setScrollWatcher(this);
}

ScreenMirror::~ScreenMirror() { screen_.setScrollWatcher(nullptr); }

void ScreenMirror::redrawAll(int rowsInScrollback) {
  for (int row = 1; row <= screen_.rows(); ++row) terminal_.clearRow(row);
  // Pending scrolls are dropped because the model already shows their result. With 5 rows in the
  // scrollback and 2 scrolls pending, 3 remain.
  rowsInScrollback_ = std::max(0, rowsInScrollback - pendingScrolls_);
  pendingScrolls_ = 0;
  screen_.markAllChanged();
}

void ScreenMirror::sendScrolls() {
  // A row the scrollback holds already leaves blank rather than a second time.
  const int kept = std::min(pendingScrolls_, rowsInScrollback_);
  for (int row = 1; row <= kept; ++row) terminal_.clearRow(row);
  rowsInScrollback_ -= kept;
  terminal_.scrollTextArea(pendingScrolls_);
  pendingScrolls_ = 0;
}

void ScreenMirror::drawChanges() {
  if (screen_.takeCleared()) {
    // The scrolls before the clear still take their rows into the scrollback.
    sendScrolls();
    for (int row = 1; row <= screen_.rows(); ++row) terminal_.clearRow(row);
    rowsInScrollback_ = 0;
  }
  const Screen::Changed rows = screen_.takeChangedRows();
  for (int row = rows.first; row != 0 && row <= rows.last; ++row) {
    const Screen::Changed changed = screen_.takeChanged(row);
    if (changed.first == 0) continue;
    // Row numbers are those after the scrolls, so the terminal has to scroll before cells are put.
    sendScrolls();
    terminal_.putCells(
        row, changed.first,
        std::string_view(reinterpret_cast<const char*>(screen_.cellsFrom(row, changed.first)),
                         static_cast<std::size_t>(changed.last - changed.first + 1)));
  }
}

void ScreenMirror::beforeScroll() {
  drawChanges();
  ++pendingScrolls_;
}

void ScreenMirror::beforeClear() { drawChanges(); }

void ScreenMirror::sync(bool cursorVisible, platform::CursorShape shape) {
  drawChanges();
  // Scrolls with no change drawn after them are still waiting here.
  sendScrolls();
  for (int bells = screen_.takeBells(); bells > 0; --bells) terminal_.bell();
  if (cursorVisible) {
    terminal_.showCursor(screen_.cursorRow(), std::min(screen_.cursorColumn(), screen_.columns()),
                         shape);
  } else {
    terminal_.hideCursor();
  }
}

}  // namespace quilmar
