#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"
#include "services/console.h"
#include "services/screen_console.h"

namespace quilmar {

// A terminal that plays a script of keys and keeps its cells in memory, for running the real
// console (and the whole program) in-process. Keys typed "at once" are type-ahead: all of
// them are there when the console looks; gap() marks time passing between keys. When the
// script has run out, the input counts as closed (the console then fails with 62).
class ScriptedTerminal final : public platform::Terminal {
 public:
  explicit ScriptedTerminal(platform::ScreenSize size = {});

  // Script. type() takes the bytes a terminal sends ("PLAN\r", "\x1b[D" for Left...) and
  // decodes them with the real key decoder; a lone ESC at the end of `bytes` is the Esc key.
  void type(std::string_view bytes);
  void press(int key);
  void gap();
  // Keys (and gaps) not read yet; gaps are -1.
  const std::deque<int>& script() const { return script_; }

  // What the user sees.
  std::string rowText(int row) const;  // the row's bytes, one per cell
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  platform::CursorShape cursorShape() const { return shape_; }
  int bells() const { return bells_; }
  bool rawMode() const { return rawMode_; }
  int flushes() const { return flushes_; }
  // Calls to begin() and end() so far.
  int begins() const { return begins_; }
  int ends() const { return ends_; }
  int pausedMs() const { return pausedMs_; }
  // The cursor as the user saw it each time the console waited for a key.
  struct Look {
    int row;
    int column;
    bool visible;
    platform::CursorShape shape;
  };
  const std::vector<Look>& waits() const { return waits_; }
  // The rows that scrolled out of the text area, in order: the terminal's scrollback.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  // Says its output has a writer thread of its own, so that the console paints alongside.
  void setDrawsAlongside(bool alongside) { drawsAlongside_ = alongside; }

  // platform::Terminal
  platform::ScreenSize size() const override { return size_; }
  void begin() override;
  void end(int row, int column) noexcept override;
  void putCells(int row, int column, std::string_view bytes) override;
  void clearRow(int row) override;
  void scrollTextArea(int count) override;
  void bell() override { ++bells_; }
  void showCursor(int row, int column, platform::CursorShape shape) override;
  void hideCursor() override { cursorVisible_ = false; }
  void flush() override { ++flushes_; }
  std::optional<int> readKey(int timeoutMs) override;
  bool inputClosed() const override;
  void discardTypeAhead() override;
  void pause(int milliseconds) override;
  bool drawsAlongside() const override { return drawsAlongside_; }

 private:
  static constexpr int kGap = -1;
  char& cell(int row, int column);

  platform::ScreenSize size_;
  std::vector<char> cells_;
  std::deque<int> script_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  platform::CursorShape shape_ = platform::CursorShape::Default;
  int bells_ = 0;
  bool rawMode_ = false;
  int flushes_ = 0;
  int begins_ = 0;
  int ends_ = 0;
  int pausedMs_ = 0;
  std::vector<Look> waits_;
  std::vector<std::string> scrollback_;
  bool drawsAlongside_ = false;
};

// Standard streams in memory: the input bytes given up front, the output captured.
class MemoryStreams final : public platform::StandardStreams {
 public:
  MemoryStreams(bool inputIsTerminal, bool outputIsTerminal, std::string input = {})
      : inputIsTerminal_(inputIsTerminal), outputIsTerminal_(outputIsTerminal),
        input_(std::move(input)) {}

  const std::string& output() const { return output_; }
  // How many write calls the output took.
  int writes() const { return writes_; }
  std::size_t inputLeft() const { return input_.size() - read_; }

  bool inputIsTerminal() const override { return inputIsTerminal_; }
  bool outputIsTerminal() const override { return outputIsTerminal_; }
  std::optional<unsigned char> readByte() override;
  void write(std::string_view bytes) override;

 private:
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  std::string input_;
  std::size_t read_ = 0;
  std::string output_;
  int writes_ = 0;
};

// The real console over a scripted terminal and memory streams.
//
//   FakeFileSystem files;
//   ScriptedConsole scripted(files);
//   scripted.type("PLAN\r");
//   ... run the program with scripted.console() ...
//   EXPECT_EQ(scripted.row(3), "FILE WITHOUT EXTENSION : ? PLAN");
class ScriptedConsole {
 public:
  struct Options {
    platform::ScreenSize size{};  // 80 x 25
    bool inputIsTerminal = true;
    bool outputIsTerminal = true;
    std::string input;  // standard input's bytes (used when it is not a terminal)
    bool drawsAlongside = false;  // ScriptedTerminal::setDrawsAlongside
  };

  explicit ScriptedConsole(platform::FileSystem& files);
  ScriptedConsole(platform::FileSystem& files, Options options);

  Console& console() { return *console_; }
  ScreenConsole& screenConsole() { return *console_; }
  ScriptedTerminal& terminal() { return terminal_; }
  MemoryStreams& streams() { return streams_; }

  void type(std::string_view bytes) { terminal_.type(bytes); }
  void press(int key) { terminal_.press(key); }
  void gap() { terminal_.gap(); }

  // A terminal row with its trailing blanks removed.
  std::string row(int row) const;
  // All rows so, joined by "\n", trailing empty rows left out.
  std::string screenText() const;
  // The console's cursor (column W+1 while a wrap is pending); the terminal's own cursor is
  // terminal().cursorRow() and so on, and moves only while it is shown.
  int cursorRow() const { return console_->screen().cursorRow(); }
  int cursorColumn() const { return console_->screen().cursorColumn(); }
  bool cursorVisible() const { return terminal_.cursorVisible(); }
  const std::string& output() const { return streams_.output(); }
  int bells() const { return terminal_.bells(); }

 private:
  ScriptedTerminal terminal_;
  MemoryStreams streams_;
  std::unique_ptr<ScreenConsole> console_;
};

}  // namespace quilmar
