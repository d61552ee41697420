#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"
#include "services/console.h"
#include "services/console_output.h"
#include "services/key_source.h"
#include "services/line_editor.h"
#include "services/line_painter.h"
#include "services/screen.h"
#include "services/screen_mirror.h"

namespace quilmar {

// The console over a screen model mirrored onto a terminal, and the standard streams. With no
// terminal (`terminal` null) the screen exists in memory only, 80 x 25. The terminal is taken
// into raw mode on construction and given back by restoreScreen (or the destructor). Where
// text goes (ConsoleOutput) and where keys come from (KeySource) is settled on construction;
// the screen model holds the line being typed either way.
class ScreenConsole : public Console {
 public:
  ScreenConsole(platform::FileSystem& files, platform::StandardStreams& streams,
                platform::Terminal* terminal);
  ~ScreenConsole() override;
  ScreenConsole(const ScreenConsole&) = delete;
  ScreenConsole& operator=(const ScreenConsole&) = delete;

  bool outputIsConsole() const override { return outputIsConsole_; }
  bool inputIsConsole() const override { return inputIsConsole_; }
  void clearScreen() override;
  void listFiles(std::string_view pattern) override;
  void showText(std::string_view text) override;
  void showLine(std::string_view text) override;
  void showPrintableLine(PrintableText line) override;
  std::string readItem(std::string_view prompt) override;
  void writeDirect(std::string_view bytes) override;
  void discardTypeAhead() override;
  void awaitKeyPress() override;
  void restoreScreen() noexcept override;

  // The model, for tests and for in-process runs.
  const Screen& screen() const { return screen_; }

 private:
  class Presenting;

  // Brings the terminal up to date: within a short while, or at once (before a wait).
  void present();
  void presentNow();
  // The lines handed to the painter are on the screen and the terminal's batch; the program
  // draws from here.
  void settle();
  // The row below everything shown (the line being typed included) where a fresh line starts.
  int freshRow() const;
  // The window took a new size: the model follows it and is drawn anew.
  void resize(platform::ScreenSize size);

  std::string editLine();
  // The key held back, else the next key of the key side: waiting for it, or only one that is
  // already there (nothing when none is). KeySource::kEndOfInput once no key can come.
  int nextKey();
  std::optional<int> peekKey();
  void placeLine(const LineEditor& editor);
  void lineCell(std::size_t index, int& row, int& column) const;

  platform::FileSystem& files_;
  platform::Terminal* terminal_;
  const bool outputIsConsole_;
  const bool inputIsConsole_;
  Screen screen_;
  std::unique_ptr<ConsoleOutput> output_;
  std::unique_ptr<KeySource> keys_;
  std::optional<ScreenMirror> mirror_;
  bool typing_ = false;
  bool insertShape_ = false;
  bool restored_ = false;

  // A key read ahead while a group of characters was gathered; it is the next key.
  std::optional<int> heldKey_;
  // Where the line being typed starts on the screen, and how many cells it took last.
  int lineRow_ = 1;
  int lineColumn_ = 1;
  std::size_t lineShown_ = 0;
  // The line being typed, while it is.
  const LineEditor* editing_ = nullptr;
  // Paints the statements on a thread of its own where the terminal is written by one; last,
  // so that it ends before what it paints.
  std::unique_ptr<LinePainter> painter_;
};

}  // namespace quilmar
