#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace quilmar::platform {

struct ScreenSize {
  int columns = 80;
  int rows = 25;
};

enum class CursorShape { Default, Underline, Block };

// The user's text terminal: a grid of cells with a scrolling text area over all rows but the
// last, and a keyboard that gives decoded keys (keys.h). Drawing calls are collected and sent
// in batches: at once by flush(), within a short while by flushSoon(). Rows and columns count
// from 1.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // The size when the program started, or when it last took a new one (takeResized); 80 x 25
  // when the terminal does not tell.
  virtual ScreenSize size() const = 0;

  // Raw keyboard (byte by byte, no echo, no signal keys), the text area as the scrolling
  // region, the cursor hidden. end() gives all of it back, the cursor visible at (row, column)
  // in its default shape, and flushes; it is also done at exit and on signals that end or
  // stop the program.
  virtual void begin() = 0;
  virtual void end(int row, int column) noexcept = 0;

  // Shows one cell per byte, the byte's code-page symbol, from (row, column) along the row.
  virtual void putCells(int row, int column, std::string_view bytes) = 0;
  // Blanks a whole row.
  virtual void clearRow(int row) = 0;
  // Moves the text area (rows 1 to rows-1) up by `count` rows, blank rows coming in below.
  virtual void scrollTextArea(int count) = 0;
  virtual void bell() = 0;
  virtual void showCursor(int row, int column, CursorShape shape) = 0;
  virtual void hideCursor() = 0;
  virtual void flush() = 0;
  // The batch may wait a little (at most about 30 ms) to go out with what follows.
  virtual void flushSoon() { flush(); }

  // The next key, waiting at most `timeoutMs` milliseconds (0: only a key already there;
  // negative: as long as it takes). Nothing after the time, or when the input has closed.
  virtual std::optional<int> readKey(int timeoutMs) = 0;
  // True once the terminal's input has ended (hang-up): no key will ever come.
  virtual bool inputClosed() const = 0;
  // True when it ended because the keyboard failed (it could not be put in the program's mode,
  // or waiting for it failed) rather than by a hang-up.
  virtual bool inputFailed() const { return false; }
  // Drops every key typed and not yet read.
  virtual void discardTypeAhead() = 0;
  // Lets `milliseconds` pass without reading anything.
  virtual void pause(int milliseconds) = 0;

  // Where a fresh row starts below everything shown: a signal from outside that ends or stops
  // the program leaves the cursor there.
  virtual void setFreshRow(int /*row*/) {}
  // True once after the program was stopped and continued: what the terminal showed is lost.
  virtual bool takeResumed() { return false; }
  // How many rows from the top of the text area the stop sent into the scrollback: what is
  // still on them when they leave the text area is in the scrollback already.
  virtual int rowsSentToScrollback() const { return 0; }
  // True once after the window was changed, its new size then in `size` (the terminal has its
  // scrolling region set for that size and its picture is to be drawn anew). Asked at every
  // output, so it answers with a plain flag.
  virtual bool takeResized(ScreenSize& /*size*/) { return false; }
  // True while either waits to be taken: what is drawn from here goes onto a lost picture.
  virtual bool redrawWaits() const { return false; }
  // Called when either happens while readKey waits.
  virtual void setResumeHandler(std::function<void()> /*handler*/) {}

  // True when a thread of the terminal's own writes its output, so that drawing on another
  // thread than the program's leaves the program only its own work.
  virtual bool drawsAlongside() const { return false; }
  // The signals that hand the terminal back are taken on the calling thread (true), or left
  // to the process's other threads (false): they land on whichever thread draws.
  virtual void takeSignalsHere(bool /*take*/) {}
  // Called on the program's thread right after it started a thread that draws for it.
  virtual void drawingThreadStarted() {}
};

}  // namespace quilmar::platform
