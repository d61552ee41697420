#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

namespace quilmar {

// A drawing statement and its CR LF in room of a fixed size: kRoom bytes from its start may be
// read, so that an output takes it with one copy of that size, whatever its length.
class StatementLine {
 public:
  static constexpr std::size_t kRoom = 96;

  // `bytes` holds the line's `size` bytes, its CR LF last, and kRoom bytes may be read there.
  StatementLine(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {
    assert(size >= 2 && size <= kRoom);
  }

  // kRoom bytes: the line with its CR LF, then bytes of no meaning.
  const char* room() const { return bytes_; }
  // With its CR LF.
  std::size_t size() const { return size_; }
  std::string_view text() const { return {bytes_, size_ - 2}; }

 private:
  const char* bytes_;
  std::size_t size_;
};

}  // namespace quilmar
