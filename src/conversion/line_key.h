#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "services/padded_line.h"

namespace quilmar {

// A short text (one to seven bytes) as one number: its bytes, the first in the lowest byte, and
// its length in the top byte. A line of the drawing is compared with it by its length and one
// compare of a number.
class ShortText {
 public:
  consteval explicit ShortText(std::string_view text) {
    if (text.empty() || text.size() > 7) throw "a short text has one to seven bytes";
    key_ = static_cast<std::uint64_t>(text.size()) << 56;
    for (std::size_t i = 0; i < text.size(); ++i) {
      key_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
  }

  // Its length, then its first eight bytes masked to the text's length.
  friend bool operator==(PaddedLine line, ShortText text) {
    const std::size_t size = text.key_ >> 56;
    const std::uint64_t bytes = text.key_ & ~(std::uint64_t{0xFF} << 56);
    return line.size() == size && (firstBytes(line) & ((std::uint64_t{1} << (8 * size)) - 1)) == bytes;
  }

  constexpr std::uint64_t key() const { return key_; }
  constexpr std::size_t size() const { return static_cast<std::size_t>(key_ >> 56); }

  // For texts all of one length: the text's bytes with its length above them, which a line's
  // key of that length equals only when the line is the text. Cheaper than keyOf: one mask of
  // a fixed size and one shift.
  constexpr std::uint64_t keyOfLength() const {
    return (key_ & ~(std::uint64_t{0xFF} << 56)) | static_cast<std::uint64_t>(size()) << (8 * size());
  }
  // The key of a line against texts of kSize bytes: its first kSize bytes, its length above
  // them. Every line is shorter than 2^16 bytes, so the length never reaches the top.
  template <std::size_t kSize>
  static std::uint64_t keyOfLength(PaddedLine line) {
    static_assert(kSize >= 1 && kSize <= 6);
    constexpr std::uint64_t kBytes = (std::uint64_t{1} << (8 * kSize)) - 1;
    return (firstBytes(line) & kBytes) | static_cast<std::uint64_t>(line.size()) << (8 * kSize);
  }
  // The key of a line: 0 for a line no short text can be.
  static std::uint64_t keyOf(PaddedLine line) {
    const auto size = static_cast<std::uint64_t>(line.size());
    const std::uint64_t bytes = firstBytes(line) & kFirstBytes[size & 7];
    return size - 1 < 7 ? bytes | size << 56 : 0;
  }

 private:
  // The first eight bytes of a line, the first in the lowest byte whatever the machine.
  static constexpr std::size_t kReach = 8;
  static_assert(PaddedLine::reaches(kReach));
  static std::uint64_t firstBytes(PaddedLine line) {
    std::uint64_t word;
    std::memcpy(&word, line.data(), sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }

  // The masks of a line's first 0 to 7 bytes.
  static constexpr std::array<std::uint64_t, 8> kFirstBytes = [] {
    std::array<std::uint64_t, 8> masks{};
    for (std::size_t size = 0; size < masks.size(); ++size) masks[size] = (std::uint64_t{1} << (8 * size)) - 1;
    return masks;
  }();

  std::uint64_t key_ = 0;
};

}  // namespace quilmar
