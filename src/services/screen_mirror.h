#pragma once

#include <vector>

#include "platform/terminal.h"
#include "services/screen.h"

namespace quilmar {

// Brings a terminal up to date with the screen model in one batch: clears and scrolls as the
// model made them, then only the cells that differ from what the terminal shows, the bells,
// and the cursor.
class ScreenMirror {
 public:
  ScreenMirror(Screen& screen, platform::Terminal& terminal);

  // The cursor is shown (in `shape`) only while a line is typed; the model's pending-wrap
  // column W+1 is shown in column W.
  void sync(bool cursorVisible, platform::CursorShape shape);

 private:
  unsigned char& shown(int row, int column);

  Screen& screen_;
  platform::Terminal& terminal_;
  std::vector<unsigned char> shown_;  // what the terminal shows, cell by cell
};

}  // namespace quilmar
