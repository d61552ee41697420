#pragma once

#include <string_view>

#include "services/screen.h"

namespace quilmar {

// Where the console's text goes: the screen model, or standard output when it is redirected
// (StreamOutput). Chosen once, when the console is built.
class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;

  // The column the next byte goes to: the cursor's, or the stream's.
  virtual int column() const = 0;
  // One byte, or each byte in turn, by the console's byte table.
  virtual void showByte(unsigned char byte) = 0;
  virtual void showBytes(std::string_view bytes) = 0;
  // The line editor's bell.
  virtual void bell() = 0;
  // A line taken by Enter: the screen shows it already; a stream gets its bytes and a line end.
  virtual void echoLine(std::string_view line) = 0;
  // Bytes without the byte table (the report line, "*Break*", the closing prompt): a teletype's
  // CR and LF on the screen, the bytes as they are on a stream, which is flushed.
  virtual void writeDirect(std::string_view bytes) = 0;
  // Everything collected so far goes out.
  virtual void flush() = 0;

  // Text that does not fit in the rest of a row `columns` wide starts on a new line, unless
  // the row is still empty.
  void showFitted(std::string_view text, int columns);
  // showFitted, then a 13, for a text without a byte below 32.
  virtual void showPrintableLine(std::string_view text, int columns) {
    showFitted(text, columns);
    showByte(13);
  }
};

// The console's text on the screen model; the console brings the terminal up to date.
class ScreenOutput final : public ConsoleOutput {
 public:
  explicit ScreenOutput(Screen& screen) : screen_(screen) {}

  int column() const override { return screen_.cursorColumn(); }
  void showByte(unsigned char byte) override { screen_.showByte(byte); }
  void showBytes(std::string_view bytes) override;
  void bell() override { screen_.bell(); }
  void echoLine(std::string_view) override {}
  void writeDirect(std::string_view bytes) override;
  void flush() override {}
  // No byte of the text acts: it goes into the rows as it is.
  void showPrintableLine(std::string_view text, int columns) override;

 private:
  Screen& screen_;
};

}  // namespace quilmar
