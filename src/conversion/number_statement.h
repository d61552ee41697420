#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "conversion/value_slots.h"
#include "services/statement_line.h"

namespace quilmar {

// A statement of fixed pieces and number texts, put together in room to spare: a piece goes in
// with one copy of its own size, a number text with one copy of SlotText::kRoom bytes, so no
// copy depends on a text's length.
class NumberStatement {
 public:
  // The pieces in order; the end is kept in a local meanwhile, which no byte stored can change.
  template <typename... Pieces>
  explicit NumberStatement(const Pieces&... pieces) {
    char* at = bytes_;
    ((at = put(at, pieces)), ...);
    end_ = at;
  }
  std::string_view text() const { return {bytes_, static_cast<std::size_t>(end_ - bytes_)}; }
  // The statement with its CR LF, in the room of a StatementLine.
  StatementLine line() {
    std::memcpy(end_, "\r\n", 2);
    return StatementLine(bytes_, static_cast<std::size_t>(end_ - bytes_) + 2);
  }

 private:
  // The longest statement, an arc, has five number texts and 12 bytes of pieces ("  arc(", four
  // commas, ");"); every other has fewer numbers and at most 19 bytes of pieces. The last copy
  // runs SlotText::kRoom bytes past its text; the line end goes in after the last piece.
  static constexpr std::size_t kMostNumbers = 5;
  static constexpr std::size_t kMostPieceBytes = 16;
  static constexpr std::size_t kLineEnd = 2;
  static constexpr std::size_t kMostBytes = kMostNumbers * kLongestNumberText + kMostPieceBytes + kLineEnd;
  static_assert(kMostBytes <= StatementLine::kRoom);
  char bytes_[std::max(kMostBytes + SlotText::kRoom, StatementLine::kRoom)];
  template <std::size_t N>
  char* put(char* at, const char (&piece)[N]) {
    assert(at + (N - 1) <= bytes_ + sizeof bytes_);
    std::memcpy(at, piece, N - 1);
    return at + (N - 1);
  }
  char* put(char* at, const SlotText& number) {
    assert(at + SlotText::kRoom <= bytes_ + sizeof bytes_);
    std::memcpy(at, number.roomBytes(), SlotText::kRoom);
    return at + number.size();
  }

  char* end_ = bytes_;
};

}  // namespace quilmar
