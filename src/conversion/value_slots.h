#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quilmar {

// The longest number text: a sign, seven digits, a point and an exponent, "-1.234568E+38".
inline constexpr std::size_t kLongestNumberText = 13;

// The number text of a slot, kept in place with room after it, so that a statement takes it
// with one copy of a fixed size.
class SlotText {
 public:
  static constexpr std::size_t kRoom = 16;
  static_assert(kLongestNumberText < kRoom);

  SlotText() = default;
  SlotText(std::string_view text) {  // NOLINT: a text stands for its slot text
    assert(text.size() <= kLongestNumberText);
    size_ = static_cast<std::uint8_t>(text.size());
    std::memcpy(bytes_.data(), text.data(), size_);
  }
  SlotText(const char* text) : SlotText(std::string_view(text)) {}  // NOLINT

  // The room itself, for writing a text of `size` bytes into it.
  char* room() { return bytes_.data(); }
  void setSize(std::size_t size) {
    assert(size <= kLongestNumberText);
    size_ = static_cast<std::uint8_t>(size);
  }
  // kRoom bytes: the text, then bytes of no meaning.
  const char* roomBytes() const { return bytes_.data(); }

  std::size_t size() const { return size_; }
  operator std::string_view() const { return {bytes_.data(), size_}; }  // NOLINT
  friend bool operator==(const SlotText& a, std::string_view b) { return std::string_view(a) == b; }

 private:
  std::array<char, kRoom> bytes_{};
  std::uint8_t size_ = 0;
};

// A captured coordinate: the number text that goes into the statements, and the whole single it
// was formatted from (the fill point of a solid is worked out from these).
struct NumberSlot {
  SlotText text;  // empty until first written
  float whole = 0.0f;
};

// What the entity readers capture. One record for the whole run, never cleared: every slot keeps
// its last value until it is written again, whichever reader wrote it.
struct ValueSlots {
  NumberSlot x1, y1, x2, y2, x3, y3;
  NumberSlot radius, startAngle, endAngle;
  std::string text;  // the raw value line of a TEXT
};

}  // namespace quilmar
