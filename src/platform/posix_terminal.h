#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <termios.h>

#include "platform/key_decoder.h"
#include "platform/terminal_output.h"
#include "platform/terminal.h"

namespace quilmar::platform {

// A VT/xterm-compatible terminal through termios. Every sequence it writes:
//   ESC [ t ; b r    scrolling region (DECSTBM) set to the text area; ESC [ r resets it
//   ESC [ r ; c H    cursor to row r, column c (CUP); CR for column 1 of the same row
//   ESC [ 2 K        blank the row (EL)
//   ESC D            index: at the region's bottom row the text area moves up one row (IND)
//   ESC [ ? 25 l/h   hide / show the cursor (DECTCEM)
//   ESC [ n SP q     cursor shape (DECSCUSR): 3 blinking underline, 1 blinking block, 0 default
//   BEL              the bell
//   UTF-8 text       each cell's code-page 437 symbol; no other byte ever goes out.
class PosixTerminal final : public Terminal {
 public:
  // The terminal of this process: standard output and input where they are terminals, and
  // /dev/tty for a direction that is redirected. Nothing when there is no terminal at all.
  static std::unique_ptr<PosixTerminal> open(bool outputIsTerminal, bool inputIsTerminal);
  // A terminal on an open descriptor, both ways (a pseudo-terminal in tests); the caller
  // keeps the descriptor open for as long as the terminal lives.
  static std::unique_ptr<PosixTerminal> onDescriptor(int fd);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  ScreenSize size() const override { return size_; }
  void begin() override;
  void end(int row, int column) noexcept override;
  void putCells(int row, int column, std::string_view bytes) override;
  void clearRow(int row) override;
  void scrollTextArea(int count) override;
  void bell() override;
  void showCursor(int row, int column, CursorShape shape) override;
  void hideCursor() override;
  void flush() override;
  void flushSoon() override;
  std::optional<int> readKey(int timeoutMs) override;
  bool inputClosed() const override { return inputClosed_; }
  bool inputFailed() const override { return inputFailed_; }
  void discardTypeAhead() override;
  void setFreshRow(int row) override;
  bool takeResumed() override;
  int rowsSentToScrollback() const override;
  bool takeResized(ScreenSize& size) override;
  void setResumeHandler(std::function<void()> handler) override { onResume_ = std::move(handler); }
  void pause(int milliseconds) override;
  bool redrawWaits() const override;
  bool drawsAlongside() const override { return output_.hasWriter(); }
  void takeSignalsHere(bool take) override;
  void drawingThreadStarted() override { keepDescriptorsApart(); }

 private:
  PosixTerminal(int outputFd, int inputFd, int ownedFd);
  void moveTo(int row, int column);
  void hideForDrawing();
  // Reads what the terminal has sent within `waitMs`; false when nothing came.
  bool receive(int waitMs);
  // The lowest row of the text area that the batch has drawn on (0: none); a signal's fresh row
  // is the one below.
  void noteContentBottom(int bottom);

  int outputFd_;
  int inputFd_;
  int ownedFd_;  // /dev/tty when it was opened, else -1
  ScreenSize size_;
  bool begun_ = false;
  termios savedModes_{};
  std::function<void()> onResume_;

  TerminalOutput output_;
  int row_ = 0;  // where the terminal's cursor stands; 0 when not known
  int column_ = 0;
  bool cursorVisible_ = true;
  CursorShape shape_ = CursorShape::Default;
  int contentBottom_ = 0;

  // Bytes that were waiting when raw mode began, translated by the normal mode (CR to LF).
  std::size_t typedBeforeRawMode_ = 0;
  KeyDecoder decoder_;
  std::deque<int> keys_;
  std::chrono::steady_clock::time_point lastByte_;
  bool inputClosed_ = false;
  bool inputFailed_ = false;
};

}  // namespace quilmar::platform
