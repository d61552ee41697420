#include "services/screen_console.h"

#include <algorithm>
#include <new>
#include <vector>

#include "services/file_listing.h"
#include "services/file_name.h"
#include "services/item_rule.h"
#include "services/run_failure.h"

namespace quilmar {

namespace {

constexpr int kEndOfInput = -1;
// A redirected input's byte 0 is taken as this character.
constexpr int kNullSubstitute = 254;
constexpr int kEntryColumns = 18;
// The closing prompt's pause before the type-ahead is dropped.
constexpr int kClosingPauseMs = 500;
constexpr int kOutOfStringSpace = 14;
constexpr int kInputPastEnd = 62;
constexpr int kDeviceUnavailable = 68;
constexpr int kFileNotFound = 53;

platform::ScreenSize sizeOf(const platform::Terminal* terminal) {
  return terminal ? terminal->size() : platform::ScreenSize{};
}

}  // namespace

// Brings the terminal up to date when an operation ends, also when it ends by a failure.
class ScreenConsole::Presenting {
 public:
  explicit Presenting(ScreenConsole& console) : console_(console) {}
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
    : files_(files), streams_(streams), terminal_(terminal),
      outputIsConsole_(streams.outputIsTerminal()), inputIsConsole_(streams.inputIsTerminal()),
      screen_(sizeOf(terminal).columns, sizeOf(terminal).rows), stream_(streams) {
  if (terminal_) {
    terminal_->begin();
    mirror_.emplace(screen_, *terminal_);
  }
}

ScreenConsole::~ScreenConsole() { restoreScreen(); }

void ScreenConsole::present() {
  if (!mirror_) return;
  const bool cursorVisible = typing_ && inputIsConsole_;
  mirror_->sync(cursorVisible,
                insertShape_ ? platform::CursorShape::Block : platform::CursorShape::Underline);
  terminal_->flushSoon();
}

void ScreenConsole::presentNow() {
  present();
  if (mirror_) terminal_->flush();
}

int ScreenConsole::column() const {
  return outputIsConsole_ ? screen_.cursorColumn() : stream_.column();
}

void ScreenConsole::show(unsigned char byte) {
  if (outputIsConsole_) {
    screen_.showByte(byte);
  } else {
    stream_.showByte(byte);
  }
}

void ScreenConsole::showBytes(std::string_view bytes) {
  if (!outputIsConsole_) {
    stream_.showBytes(bytes);
    return;
  }
  screen_.showBytes(bytes);
}

void ScreenConsole::showFitted(std::string_view text) {
  const long room = static_cast<long>(screen_.columns()) - (column() - 1);
  if (column() > 1 && static_cast<long>(text.size()) > room) show(13);
  showBytes(text);
}

void ScreenConsole::clearScreen() {
  Presenting presenting(*this);
  screen_.clear();
}

void ScreenConsole::showText(std::string_view text) {
  Presenting presenting(*this);
  showFitted(text);
}

void ScreenConsole::showLine(std::string_view text) {
  Presenting presenting(*this);
  showFitted(text);
  show(13);
}

void ScreenConsole::listFiles(std::string_view pattern) {
  Presenting presenting(*this);
  const std::optional<std::string> current = files_.currentDirectory();
  const CompletedName completed =
      completeName(pattern, current, WildcardUse::AllowedInLastName);
  if (!current) raiseFailure(kDeviceUnavailable);

  const std::size_t slash = completed.posixPath.rfind('/');
  const std::string directory = slash == 0 ? "/" : completed.posixPath.substr(0, slash);
  const std::string wanted = completed.posixPath.substr(slash + 1);
  const auto entries = files_.listDirectory(directory);
  const auto freeBytes = files_.freeSpace(directory);
  if (!entries || !freeBytes) raiseFailure(kDeviceUnavailable);

  showBytes(directoryLine(*current));
  show(13);

  struct Shown {
    std::string name;
    bool isDirectory;
  };
  std::vector<Shown> matches;
  for (const platform::DirectoryEntry& entry : *entries) {
    if (entry.isHidden || entry.name.empty() || entry.name[0] == '.') continue;
    if (!matchesPattern(entry.name, wanted)) continue;
    matches.push_back(Shown{upperCased(entry.name), entry.isDirectory});
  }
  if (matches.empty()) raiseFailure(kFileNotFound);
  std::sort(matches.begin(), matches.end(),
            [](const Shown& a, const Shown& b) { return a.name < b.name; });

  for (const Shown& match : matches) {
    showBytes(listingEntry(match.name, match.isDirectory));
    if ((column() - 1) + kEntryColumns >= screen_.columns()) show(13);
  }
  show(13);
  showFitted(" " + std::to_string(*freeBytes) + " ");
  showBytes("Bytes free");
  show(13);
}

std::string ScreenConsole::readItem(std::string_view prompt) {
  Presenting presenting(*this);
  for (;;) {
    showBytes(prompt);
    showBytes("? ");
    const std::string line = editLine();
    std::optional<std::string> item;
    try {
      item = takeItem(line);
    } catch (const RunFailure& failure) {
      if (failure.kind() != FailureKind::Numbered || failure.number() != kOutOfStringSpace) throw;
      show(13);
      showBytes(messageText(kOutOfStringSpace));
    } catch (const std::bad_alloc&) {
      show(13);
      showBytes(messageText(kOutOfStringSpace));
    }
    if (item) return *std::move(item);
    show(13);
    showBytes("Redo from start");
    show(13);
  }
}

std::optional<int> ScreenConsole::peekKey() {
  if (heldKey_) {
    const int held = *heldKey_;
    heldKey_.reset();
    return held;
  }
  if (inputIsConsole_) {
    if (!terminal_) return kEndOfInput;
    const std::optional<int> key = terminal_->readKey(0);
    if (!key && terminal_->inputClosed()) return kEndOfInput;
    return key;
  }
  const std::optional<unsigned char> byte = streams_.readByte();
  if (!byte) return kEndOfInput;
  return *byte == 0 ? kNullSubstitute : *byte;
}

int ScreenConsole::nextKey(bool wait) {
  if (!wait || heldKey_ || !inputIsConsole_ || !terminal_) {
    const std::optional<int> key = peekKey();
    return key ? *key : kEndOfInput;
  }
  const std::optional<int> key = terminal_->readKey(-1);
  return key ? *key : kEndOfInput;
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
  lineRow_ = screen_.cursorRow();
  lineColumn_ = screen_.cursorColumn();
  lineShown_ = 0;
  // With both streams redirected nothing of the line is shown before Enter.
  const bool shownOnScreen = inputIsConsole_ || outputIsConsole_;
  typing_ = true;
  for (;;) {
    if (shownOnScreen) placeLine(editor);
    presentNow();
    stream_.flush();
    const int key = nextKey(true);
    if (key == kEndOfInput) {
      typing_ = false;
      raiseFailure(kInputPastEnd);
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
        if (outputIsConsole_) {
          screen_.bell();
        } else {
          stream_.showByte(7);
        }
        break;
      case LineEditor::Result::ToggleFunctionKeyLine:
        screen_.setFunctionKeyLine(!screen_.functionKeyLine());
        break;
      case LineEditor::Result::Entered:
        if (shownOnScreen) placeLine(editor);
        typing_ = false;
        if (!outputIsConsole_) {
          for (char byte : editor.line()) stream_.showByte(static_cast<unsigned char>(byte));
          stream_.showByte(13);
        }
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
  if (outputIsConsole_) {
    for (char byte : bytes) screen_.showTeletypeByte(static_cast<unsigned char>(byte));
    presentNow();
  } else {
    stream_.writeRaw(bytes);
    stream_.flush();
  }
}

void ScreenConsole::discardTypeAhead() {
  heldKey_.reset();
  if (terminal_ && inputIsConsole_) terminal_->discardTypeAhead();
}

void ScreenConsole::awaitKeyPress() {
  presentNow();
  stream_.flush();
  if (!terminal_ || !inputIsConsole_) return;
  terminal_->pause(kClosingPauseMs);
  discardTypeAhead();
  terminal_->readKey(-1);
}

void ScreenConsole::restoreScreen() noexcept {
  if (restored_) return;
  restored_ = true;
  typing_ = false;
  try {
    // A function-key line switched on while typing goes; nothing else on the screen changes.
    if (screen_.functionKeyLine()) screen_.setFunctionKeyLine(false);
    present();
  } catch (...) {
  }
  try {
    stream_.flush();
  } catch (...) {
  }
  if (terminal_) {
    terminal_->end(screen_.cursorRow(), std::min(screen_.cursorColumn(), screen_.columns()));
  }
}

}  // namespace quilmar
