#pragma once

#include <cstddef>
#include <string_view>

namespace quilmar {

// Every line the line reader returns is followed by at least this many bytes that may be read;
// what they hold means nothing.
inline constexpr std::size_t kLineSlack = 48;

// A line followed by kLineSlack bytes that may be read, so that a fast path can read whole words
// past its end without a bounds test. Only the line reader (TextFile), the coordinate mapper's
// room for a line of another kind and, in tests, PaddedText (which pads with chosen bytes) make
// one. A fast path that reads a fixed number of bytes from the line's start, whatever its
// length, states that reach with reaches().
class PaddedLine {
 public:
  // The empty line, followed by slack of its own.
  PaddedLine() : text_(kEmptySlack, 0) {}

  std::string_view text() const { return text_; }
  const char* data() const { return text_.data(); }
  std::size_t size() const { return text_.size(); }

  // Whether reading `reach` bytes from the start of any line stays within it and its slack.
  static constexpr bool reaches(std::size_t reach) { return reach <= kLineSlack; }

 private:
  friend class TextFile;
  friend class CoordinateMapper;
  friend class PaddedText;

  explicit PaddedLine(std::string_view text) : text_(text) {}

  static constexpr char kEmptySlack[kLineSlack] = {};
  std::string_view text_;
};

}  // namespace quilmar
