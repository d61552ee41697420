#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"
#include "services/console.h"
#include "services/line_editor.h"
#include "services/screen.h"
#include "services/screen_mirror.h"
#include "services/stream_output.h"

namespace quilmar {

// The console over a screen model mirrored onto a terminal, and the standard streams. With no
// terminal (`terminal` null) the screen exists in memory only, 80 x 25. The terminal is taken
// into raw mode on construction and given back by restoreScreen (or the destructor).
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
  std::string readItem(std::string_view prompt) override;
  void writeDirect(std::string_view bytes) override;
  void discardTypeAhead() override;
  void awaitKeyPress() override;
  void restoreScreen() noexcept override;

  // The model, for tests and for in-process runs.
  const Screen& screen() const { return screen_; }

 private:
  class Presenting;

  // One byte by the byte table, on the screen or into the redirected output.
  void show(unsigned char byte);
  void showBytes(std::string_view bytes);
  void showFitted(std::string_view text);
  int column() const;
  // Brings the terminal up to date: within a short while, or at once (before a wait).
  void present();
  void presentNow();

  std::string editLine();
  // The next key: a decoded terminal key, or a byte of the redirected input (0 taken as 254).
  int nextKey(bool wait);
  std::optional<int> peekKey();
  void placeLine(const LineEditor& editor);
  void lineCell(std::size_t index, int& row, int& column) const;

  platform::FileSystem& files_;
  platform::StandardStreams& streams_;
  platform::Terminal* terminal_;
  const bool outputIsConsole_;
  const bool inputIsConsole_;
  Screen screen_;
  StreamOutput stream_;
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
};

}  // namespace quilmar
