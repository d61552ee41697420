// The bit-packed values of a DWG object's data, as proxy graphics carry a light polyline: bits
// read from the high bit of each byte down, raw values little-endian across byte boundaries,
// and the compressed codes (a two-bit prefix that stands for a common value or says how many
// bytes follow).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quilmar::prep {

class BitStream {
 public:
  explicit BitStream(std::span<const unsigned char> data) : data_(data) {}

  // True once a read ran past the data; such reads give zeros.
  bool cutShort() const { return cutShort_; }
  std::size_t bitsLeft() const { return data_.size() * 8 - bit_; }

  std::uint64_t bits(int count);
  std::uint64_t rawLittle(int bytes);
  double rawDouble();
  int bitShort();    // 00: 16 bits, 01: a byte, 10: 0, 11: 256
  long bitLong();    // 00: 32 bits, 01: a byte, 10: 0
  double bitDouble();  // 00: 64 bits, 01: 1.0, 10: 0.0
  // 00: the default; 01: four bytes for its low half; 10: six bytes, two for bytes 5 and 6 and
  // four for the low half; 11: a whole raw double.
  double bitDoubleWithDefault(double fallback);

 private:
  std::span<const unsigned char> data_;
  std::size_t bit_ = 0;
  bool cutShort_ = false;
};

}  // namespace quilmar::prep
