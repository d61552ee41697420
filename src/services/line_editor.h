#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quilmar {

// The name input's line editor, fed keys (bytes 0 to 255 and the codes of platform/keys.h).
// It holds the line, the editing position p and the insert flag, and answers each key with
// what the console has to do besides showing the line again.
class LineEditor {
 public:
  static constexpr std::size_t kLongestLine = 255;
  // Characters that arrive together are taken in groups of at most this many.
  static constexpr std::size_t kLongestGroup = 16;

  enum class Result { None, Bell, ToggleFunctionKeyLine, Entered, Interrupted };

  // True for a key that is placed in the line as a character: every byte that is no editing
  // code (so also 1, 4, 15 to 17, 19, 22 to 26, 30, 31 and 127 to 255).
  static bool isCharacter(int key);

  // One key of any kind.
  Result feed(int key);
  // Characters that arrived together (1 to kLongestGroup of them): placed at p as a whole, or
  // refused as a whole with one bell when the line would grow beyond kLongestLine.
  Result feedCharacters(std::string_view characters);

  const std::string& line() const { return line_; }
  std::size_t position() const { return position_; }
  bool insertMode() const { return insert_; }

 private:
  void wordLeft();
  void wordRight();

  std::string line_;
  std::size_t position_ = 0;
  bool insert_ = false;
};

}  // namespace quilmar
