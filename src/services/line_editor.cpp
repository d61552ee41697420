/*
 * Applies keys to an edited line and reports what the caller must do about each. feed() sorts a
 * code in stages: characters go to feedCharacters(), bell keys return at once, a first switch
 * handles keys that keep insert mode, and a second handles those that end it. Every edit keeps
 * position_ between 0 and the line's length, which the erase and replace calls rely on. Enter and
 * Ctrl-C leave the text in place for the caller to read.
 */
#include "services/line_editor.h"

#include <algorithm>

#include "platform/keys.h"

namespace quilmar {

namespace key = platform::key;

namespace {

constexpr int kTabWidth = 8;

bool isWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Keys that only sound the bell: Ctrl-2 (byte 0), Ctrl-G, Ctrl-L, the keys below, Alt with a
// letter or with a digit from 1 to 8, and function keys with a modifier.
bool ringsBell(int code) {
  switch (code) {
    case key::kCtrlAt: case key::kCtrlG: case key::kCtrlL:
    case key::kArrowUp: case key::kArrowDown: case key::kCtrlHome: case key::kPageUp:
    case key::kPageDown: case key::kCtrlPageDown: case key::kShiftTab:
      return true;
    default:
      break;
  }
  if (code >= key::kAltA && code < key::kAltA + 26) return true;
  if (code >= key::kAlt0 + 1 && code <= key::kAlt0 + 8) return true;
  return key::isModifiedFunctionKey(code);
}

}  // namespace

bool LineEditor::isCharacter(int code) {
  if (code < 0 || code > 255) return false;
  switch (code) {
    case key::kCtrlAt: case key::kCtrlB: case key::kCtrlC: case key::kCtrlE: case key::kCtrlF:
    case key::kCtrlG: case key::kBackspace: case key::kTab: case key::kCtrlJ: case key::kCtrlK:
    case key::kCtrlL: case key::kEnter: case key::kCtrlN: case key::kCtrlR: case key::kCtrlT:
    case key::kCtrlU: case key::kEscape: case key::kCtrlBackslash: case key::kCtrlRightBracket:
      return false;
    default:
      return true;
  }
}

LineEditor::Result LineEditor::feedCharacters(std::string_view characters) {
  // Overwriting lengthens the line only by what runs past its end: 4 characters at position 8 of a
  // 10-byte line replace 2 bytes and give 12. The size is checked before any change, so a refusal
  // leaves line and position untouched.
  const std::size_t grown = insert_ ? line_.size() + characters.size()
                                    : std::max(line_.size(), position_ + characters.size());
  if (grown > kLongestLine) return Result::Bell;
  if (insert_) {
    line_.insert(position_, characters);
  } else {
    line_.replace(position_, std::min(characters.size(), line_.size() - position_), characters);
  }
  position_ += characters.size();
  return Result::None;
}

// Lands on the first byte of a word: in "PLAN 12.5" the stops from the end are 8, 5 and 0, as the
// dot separates words.
void LineEditor::wordLeft() {
  while (position_ > 0 && !isWordByte(line_[position_ - 1])) --position_;
  while (position_ > 0 && isWordByte(line_[position_ - 1])) --position_;
}

void LineEditor::wordRight() {
  while (position_ < line_.size() && isWordByte(line_[position_])) ++position_;
  while (position_ < line_.size() && !isWordByte(line_[position_])) ++position_;
}

LineEditor::Result LineEditor::feed(int code) {
  if (isCharacter(code)) return feedCharacters(std::string(1, static_cast<char>(code)));
  if (ringsBell(code)) return Result::Bell;

  // Keys that leave the insert mode as it is.
  switch (code) {
    case key::kBackspace:
      if (line_.empty()) return Result::None;
      // At the start of the line there is nothing to the left, so Backspace removes the first byte
      // instead.
      if (position_ == 0) {
        line_.erase(0, 1);
      } else {
        line_.erase(--position_, 1);
      }
      return Result::None;
    case key::kDelete:
      if (position_ < line_.size()) line_.erase(position_, 1);
      return Result::None;
    case key::kTab: {
      // Position 3 gives 5 blanks, and position 8 gives a full 8. At position 250 the 6 blanks
      // would reach 256, so the whole tab is refused with a bell.
      const std::size_t blanks = kTabWidth - position_ % kTabWidth;
      return feedCharacters(std::string(blanks, ' '));
    }
    case key::kCtrlR:
    case key::kInsert:
      insert_ = !insert_;
      return Result::None;
    case key::kCtrlT:
      return Result::ToggleFunctionKeyLine;
    default:
      break;
  }

  Result result = Result::None;
  switch (code) {
    case key::kEnter:
      result = Result::Entered;
      break;
    case key::kCtrlC:
      position_ = line_.size();
      result = Result::Interrupted;
      break;
    case key::kCtrlRightBracket:
    case key::kArrowLeft:
      if (position_ > 0) --position_;
      break;
    case key::kCtrlBackslash:
    case key::kArrowRight:
      // Cleared here because the return below bypasses the common reset at the end. Past the last
      // byte, the key appends a blank, or rings the bell on a full line.
      insert_ = false;
      if (position_ < line_.size()) {
        ++position_;
      } else {
        return feedCharacters(" ");
      }
      break;
    case key::kCtrlK:
    case key::kHome:
      position_ = 0;
      break;
    case key::kCtrlN:
    case key::kEnd:
      position_ = line_.size();
      break;
    case key::kCtrlB:
    case key::kCtrlLeft:
      wordLeft();
      break;
    case key::kCtrlF:
    case key::kCtrlRight:
      wordRight();
      break;
    case key::kCtrlE:
    case key::kCtrlEnd:
      line_.erase(position_);
      break;
    case key::kEscape:
    case key::kCtrlU:
      line_.clear();
      position_ = 0;
      break;
    // Changes no text but still ends insert mode, unlike the ignored keys below, which return
    // early.
    case key::kCtrlJ:
      break;
    default:
      // F1 to F12, and keys that give no character and have no action: ignored.
      return Result::None;
  }
  insert_ = false;
  return result;
}

}  // namespace quilmar
