/*
 * Stands in for the terminal and the standard streams, so that a console can run from a prepared
 * script of keys and its screen can be inspected. Tests queue keys and gaps, readKey() and pause()
 * consume them, and drawing calls change a grid of cells that row() and screenText() read back. A
 * gap marks keys that have not been typed yet: they become readable only once the console waits or
 * pauses.
 */
#include "support/scripted_console.h"

#include <algorithm>

#include "platform/key_decoder.h"

namespace quilmar {

ScriptedTerminal::ScriptedTerminal(platform::ScreenSize size)
    : size_(size),
      cells_(static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows), ' ') {}

// Rows and columns are 1-based, the cells one flat row-by-row string: with 80 columns, row 2,
// column 3 is index 82. Nothing is range-checked, so callers must stay on the screen.
char& ScriptedTerminal::cell(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * size_.columns + (column - 1))];
}

void ScriptedTerminal::type(std::string_view bytes) {
  platform::KeyDecoder decoder;
  std::vector<int> keys;
  for (char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), keys);
  // The decoder lives for this call only, so a key sequence split over two calls is not joined.
  decoder.timeout(keys);
  script_.insert(script_.end(), keys.begin(), keys.end());
}

void ScriptedTerminal::press(int key) { script_.push_back(key); }

void ScriptedTerminal::gap() { script_.push_back(kGap); }

std::string ScriptedTerminal::rowText(int row) const {
  const auto first = cells_.begin() + (row - 1) * size_.columns;
  return std::string(first, first + size_.columns);
}

void ScriptedTerminal::begin() {
  ++begins_;
  rawMode_ = true;
  cursorVisible_ = false;
}

void ScriptedTerminal::end(int row, int column) noexcept {
  ++ends_;
  rawMode_ = false;
  cursorRow_ = row;
  cursorColumn_ = column;
  cursorVisible_ = true;
  shape_ = platform::CursorShape::Default;
}

void ScriptedTerminal::putCells(int row, int column, std::string_view bytes) {
  for (char byte : bytes) {
    // Text past the right edge is cut off, not wrapped.
    if (column > size_.columns) break;
    cell(row, column++) = byte;
  }
}

void ScriptedTerminal::clearRow(int row) {
  for (int column = 1; column <= size_.columns; ++column) cell(row, column) = ' ';
}

void ScriptedTerminal::scrollTextArea(int count) {
  for (int i = 0; i < count; ++i) {
    scrollback_.push_back(rowText(1));
    // The last row stays put: with 25 rows, rows 1 to 23 take the row below and row 24 is blanked.
    for (int row = 1; row < size_.rows - 1; ++row) {
      for (int column = 1; column <= size_.columns; ++column) {
        cell(row, column) = cell(row + 1, column);
      }
    }
    clearRow(size_.rows - 1);
  }
}

void ScriptedTerminal::showCursor(int row, int column, platform::CursorShape shape) {
  cursorRow_ = row;
  cursorColumn_ = column;
  shape_ = shape;
  cursorVisible_ = true;
}

std::optional<int> ScriptedTerminal::readKey(int timeoutMs) {
  // Only calls that may wait are recorded, with the cursor as it looked then.
  if (timeoutMs != 0) waits_.push_back(Look{cursorRow_, cursorColumn_, cursorVisible_, shape_});
  // Waiting lets the time of a gap pass; looking only does not.
  while (!script_.empty() && script_.front() == kGap) {
    if (timeoutMs == 0) return std::nullopt;
    script_.pop_front();
  }
  if (script_.empty()) return std::nullopt;
  const int key = script_.front();
  script_.pop_front();
  return key;
}

// A gap left in the script still counts as open input.
bool ScriptedTerminal::inputClosed() const { return script_.empty(); }

void ScriptedTerminal::discardTypeAhead() {
  while (!script_.empty() && script_.front() != kGap) script_.pop_front();
}

void ScriptedTerminal::pause(int milliseconds) {
  pausedMs_ += milliseconds;
  // The keys typed during the pause join the type-ahead.
  const auto gap = std::find(script_.begin(), script_.end(), kGap);
  // Only the first gap goes, so keys behind a second one stay untyped.
  if (gap != script_.end()) script_.erase(gap);
}

std::optional<unsigned char> MemoryStreams::readByte() {
  if (read_ == input_.size()) return std::nullopt;
  return static_cast<unsigned char>(input_[read_++]);
}

void MemoryStreams::write(std::string_view bytes) {
  output_ += bytes;
  ++writes_;
}

ScriptedConsole::ScriptedConsole(platform::FileSystem& files)
    : ScriptedConsole(files, Options{}) {}

// The comma expression sets drawsAlongside before the ScreenConsole is built on the terminal.
ScriptedConsole::ScriptedConsole(platform::FileSystem& files, Options options)
    : terminal_(options.size),
      streams_(options.inputIsTerminal, options.outputIsTerminal, std::move(options.input)),
      console_((terminal_.setDrawsAlongside(options.drawsAlongside),
                std::make_unique<ScreenConsole>(files, streams_, &terminal_))) {}

std::string ScriptedConsole::row(int row) const {
  std::string text = terminal_.rowText(row);
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScriptedConsole::screenText() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= terminal_.size().rows; ++r) rows.push_back(row(r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += "\n";
    text += rows[i];
  }
  return text;
}

}  // namespace quilmar
