#pragma once

#include "platform/terminal.h"
#include "services/screen.h"

namespace quilmar {

// Mirrors the screen model onto a terminal: the cells written since the last time (taken from
// the model, so an unchanged row costs one test), clears and scrolls as the model made them,
// the bells and the cursor. Every row is drawn before a scroll moves it, so the terminal's
// scrollback holds every row that left the top of the text area, in order.
class ScreenMirror final : private Screen::ScrollWatcher {
 public:
  ScreenMirror(Screen& screen, platform::Terminal& terminal);
  ~ScreenMirror();
  ScreenMirror(const ScreenMirror&) = delete;
  ScreenMirror& operator=(const ScreenMirror&) = delete;

  // Adds what changed to the terminal's batch. The cursor is shown (in `shape`) only while a
  // line is typed; the model's pending-wrap column W+1 is shown in column W.
  void sync(bool cursorVisible, platform::CursorShape shape);
  // The terminal lost its picture: the next sync draws every row again. The top
  // `rowsInScrollback` rows the terminal showed (before the scrolls not yet made) are in its
  // scrollback already: each is blanked before it leaves the text area again.
  void redrawAll(int rowsInScrollback = 0);

 private:
  void beforeScroll() override;
  void beforeClear() override;
  void drawChanges();
  void sendScrolls();

  Screen& screen_;
  platform::Terminal& terminal_;
  // Scrolls of the model not yet made on the terminal: no cell changed in between.
  int pendingScrolls_ = 0;
  // Rows from the top of the text area that are in the terminal's scrollback already.
  int rowsInScrollback_ = 0;
};

}  // namespace quilmar
