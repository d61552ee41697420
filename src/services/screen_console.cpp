#include "services/screen_console.h"

#include <algorithm>
#include <new>

#include "services/file_listing.h"
#include "services/item_rule.h"
#include "dos_rules/run_failure.h"
#include "services/stream_output.h"

namespace quilmar {

namespace {

constexpr int kEndOfInput = KeySource::kEndOfInput;
// The closing prompt's pause before the type-ahead is dropped.
constexpr int kClosingPauseMs = 500;

platform::ScreenSize sizeOf(const platform::Terminal* terminal) {
  return terminal ? terminal->size() : platform::ScreenSize{};
}

}  // namespace

// Brings the terminal up to date when an operation ends, also when it ends by a failure.
// The program draws from here: what the painter holds goes first, and the terminal is brought
// up to date after.
class ScreenConsole::Presenting {
 public:
  explicit Presenting(ScreenConsole& console) : console_(console) { console_.settle(); }
  ~Presenting() {
    try {
      console_.present();
    } catch (...) {
      // Nothing to report to: the next operation tries again.
    }
  }
  Presenting(const Presenting&) = delete;
  Presenting& operator=(const Presenting&) = delete;

 private:
  ScreenConsole& console_;
};

ScreenConsole::ScreenConsole(platform::FileSystem& files, platform::StandardStreams& streams,
                             platform::Terminal* terminal)
    : files_(files), terminal_(terminal),
      outputIsConsole_(streams.outputIsTerminal()), inputIsConsole_(streams.inputIsTerminal()),
      screen_(sizeOf(terminal).columns, sizeOf(terminal).rows),
      output_(outputIsConsole_ ? std::unique_ptr<ConsoleOutput>(new ScreenOutput(screen_))
                               : std::unique_ptr<ConsoleOutput>(new StreamOutput(streams))),
      keys_(makeKeySource(inputIsConsole_, streams, terminal)) {
  // Without a terminal nothing is presented, so a statement's bytes are all there is to it.
  if (!terminal_ && !outputIsConsole_) takeStatementsInto(static_cast<StreamOutput&>(*output_).lineBlock());
  if (terminal_) {
    terminal_->begin();
    mirror_.emplace(screen_, *terminal_);
    // Continued after a stop (the terminal was someone else's meanwhile), or the window
    // changed size: drawn anew.
    terminal_->setResumeHandler([this] { presentNow(); });
    if (outputIsConsole_ && terminal_->drawsAlongside()) {
      painter_ = LinePainter::start(
          *terminal_,
          [this](std::string_view line) {
            // A line painted after a continue or a new size goes onto the picture drawn anew.
            if (terminal_->redrawWaits()) present();
            output_->showPrintableLine(line, screen_.columns());
          },
          [this] { present(); });
    }
  }
}

ScreenConsole::~ScreenConsole() { restoreScreen(); }

void ScreenConsole::present() {
  if (!mirror_) return;
  if (terminal_->takeResumed()) mirror_->redrawAll(terminal_->rowsSentToScrollback());
  if (platform::ScreenSize size; terminal_->takeResized(size)) resize(size);
  const bool cursorVisible = typing_ && inputIsConsole_;
  mirror_->sync(cursorVisible,
                insertShape_ ? platform::CursorShape::Block : platform::CursorShape::Underline);
  terminal_->setFreshRow(freshRow());
  terminal_->flushSoon();
}

void ScreenConsole::resize(platform::ScreenSize size) {
  const int dropped = screen_.resize(size.columns, size.rows);
  lineRow_ -= dropped;
  lineColumn_ = std::min(lineColumn_, screen_.columns());
  if (editing_) {
    // The line being typed is laid out again at the new width, from where it starts.
    for (int row = std::max(lineRow_, 1); row <= screen_.textRows(); ++row) {
      for (int column = row == lineRow_ ? lineColumn_ : 1; column <= screen_.columns(); ++column) {
        screen_.setCell(row, column, ' ');
      }
    }
    lineShown_ = 0;
    placeLine(*editing_);
  }
  mirror_->redrawAll();
}

int ScreenConsole::freshRow() const {
  int row = screen_.cursorRow();
  int column = screen_.cursorColumn();
  if (typing_) {
    // Past the end of the line being typed, which may run on below the cursor.
    int endRow = 0;
    int endColumn = 0;
    lineCell(lineShown_, endRow, endColumn);
    if (endRow > row || (endRow == row && endColumn > column)) {
      row = endRow;
      column = endColumn;
    }
  }
  return std::min(column == 1 ? row : row + 1, screen_.rows());
}

void ScreenConsole::settle() {
  if (painter_) painter_->settle();
}

void ScreenConsole::presentNow() {
  settle();
  present();
  if (mirror_) terminal_->flush();
}

void ScreenConsole::clearScreen() {
  Presenting presenting(*this);
  screen_.clear();
}

void ScreenConsole::showText(std::string_view text) {
  Presenting presenting(*this);
  output_->showFitted(text, screen_.columns());
}

void ScreenConsole::showLine(std::string_view text) {
  Presenting presenting(*this);
  output_->showFitted(text, screen_.columns());
  output_->showByte(13);
}

void ScreenConsole::showPrintableLine(PrintableText line) {
  if (painter_ && line.text.size() <= LinePainter::kLongestLine) {
    painter_->hand(line.text);
    return;
  }
  Presenting presenting(*this);
  output_->showPrintableLine(line.text, screen_.columns());
}

void ScreenConsole::listFiles(std::string_view pattern) {
  Presenting presenting(*this);
  showListing(files_, pattern, *output_, screen_.columns());
}

std::string ScreenConsole::readItem(std::string_view prompt) {
  Presenting presenting(*this);
  for (;;) {
    output_->showBytes(prompt);
    output_->showBytes("? ");
    const std::string line = editLine();
    std::optional<std::string> item;
    try {
      item = takeItem(line);
    } catch (const std::bad_alloc&) {
      output_->showByte(13);
      output_->showBytes(messageText(Failure::OutOfStringSpace));
    }
    if (item) return *std::move(item);
    output_->showByte(13);
    output_->showBytes("Redo from start");
    output_->showByte(13);
  }
}

std::optional<int> ScreenConsole::peekKey() {
  if (heldKey_) {
    const int held = *heldKey_;
    heldKey_.reset();
    return held;
  }
  return keys_->poll();
}

int ScreenConsole::nextKey() {
  if (heldKey_) return *peekKey();
  return keys_->wait();
}

void ScreenConsole::lineCell(std::size_t index, int& row, int& column) const {
  const long offset = static_cast<long>(lineColumn_ - 1) + static_cast<long>(index);
  row = lineRow_ + static_cast<int>(offset / screen_.columns());
  column = static_cast<int>(offset % screen_.columns()) + 1;
}

void ScreenConsole::placeLine(const LineEditor& editor) {
  const std::string& line = editor.line();
  int row = 0;
  int column = 0;
  lineCell(editor.position(), row, column);
  int lowest = row;
  if (!line.empty()) {
    lineCell(line.size() - 1, row, column);
    lowest = std::max(lowest, row);
  }
  // The text runs on over the rows below, scrolling the text area like any shown text; when
  // it ends exactly at the end of a row, the cursor stands at the start of the next one.
  for (; lowest > screen_.textRows(); --lowest) {
    screen_.scrollUp();
    --lineRow_;
  }
  for (std::size_t i = 0; i < std::max(line.size(), lineShown_); ++i) {
    lineCell(i, row, column);
    if (row < 1) continue;
    screen_.setCell(row, column, i < line.size() ? static_cast<unsigned char>(line[i]) : ' ');
  }
  lineShown_ = line.size();
  lineCell(editor.position(), row, column);
  screen_.setCursor(std::max(row, 1), column);
  insertShape_ = editor.insertMode();
}

std::string ScreenConsole::editLine() {
  LineEditor editor;
  editing_ = &editor;
  struct EditingEnds {
    const LineEditor*& editing;
    ~EditingEnds() { editing = nullptr; }
  } editingEnds{editing_};
  lineRow_ = screen_.cursorRow();
  lineColumn_ = screen_.cursorColumn();
  lineShown_ = 0;
  // With both streams redirected nothing of the line is shown before Enter.
  const bool shownOnScreen = inputIsConsole_ || outputIsConsole_;
  typing_ = true;
  for (;;) {
    if (shownOnScreen) placeLine(editor);
    presentNow();
    output_->flush();
    const int key = nextKey();
    if (key == kEndOfInput) {
      typing_ = false;
      raiseFailure(keys_->failed() ? Failure::DeviceIoError : Failure::InputPastEndOfFile);
    }
    LineEditor::Result result;
    if (LineEditor::isCharacter(key)) {
      // Characters that are already there are taken together, up to a group's size.
      std::string group(1, static_cast<char>(key));
      while (group.size() < LineEditor::kLongestGroup) {
        const std::optional<int> next = peekKey();
        if (!next) break;
        if (*next == kEndOfInput || !LineEditor::isCharacter(*next)) {
          heldKey_ = *next;
          break;
        }
        group.push_back(static_cast<char>(*next));
      }
      result = editor.feedCharacters(group);
    } else {
      result = editor.feed(key);
    }
    switch (result) {
      case LineEditor::Result::None:
        break;
      case LineEditor::Result::Bell:
        output_->bell();
        break;
      case LineEditor::Result::ToggleFunctionKeyLine:
        screen_.setFunctionKeyLine(!screen_.functionKeyLine());
        break;
      case LineEditor::Result::Entered:
        if (shownOnScreen) placeLine(editor);
        typing_ = false;
        output_->echoLine(editor.line());
        screen_.endOfLine();
        return editor.line();
      case LineEditor::Result::Interrupted:
        if (shownOnScreen) placeLine(editor);
        typing_ = false;
        raiseBreak();
    }
  }
}

void ScreenConsole::writeDirect(std::string_view bytes) {
  settle();
  output_->writeDirect(bytes);
  // What went onto the screen model is shown at once; a redirected output leaves the terminal be.
  if (outputIsConsole_) presentNow();
}

void ScreenConsole::discardTypeAhead() {
  settle();
  heldKey_.reset();
  keys_->discardTypeAhead();
}

void ScreenConsole::awaitKeyPress() {
  settle();
  presentNow();
  output_->flush();
  heldKey_.reset();
  keys_->awaitKeyPress(kClosingPauseMs);
}

void ScreenConsole::restoreScreen() noexcept {
  if (restored_) return;
  try {
    // Everything handed over is drawn, and the painter's thread ends while the terminal is
    // handed back; from here the program draws itself.
    if (painter_) painter_->quitSoon();
  } catch (...) {
  }
  restored_ = true;
  typing_ = false;
  try {
    // A function-key line switched on while typing goes; nothing else on the screen changes.
    if (screen_.functionKeyLine()) screen_.setFunctionKeyLine(false);
    // The shell's prompt starts on a row of its own.
    if (mirror_ && screen_.cursorColumn() != 1) screen_.endOfLine();
    present();
  } catch (...) {
  }
  try {
    output_->flush();
  } catch (...) {
  }
  if (terminal_) {
    terminal_->end(screen_.cursorRow(), std::min(screen_.cursorColumn(), screen_.columns()));
  }
  painter_.reset();
}

}  // namespace quilmar
