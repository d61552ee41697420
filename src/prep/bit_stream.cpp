/*
 * Decodes bit-packed numbers through one shared bit position, so values must be read in stored
 * order. Every read comes down to bits(); the compressed codes first take a two-bit prefix that
 * picks a constant or more bytes.
 */
#include "prep/bit_stream.h"

#include <bit>

namespace quilmar::prep {

std::uint64_t BitStream::bits(int count) {
  std::uint64_t value = 0;
  for (int k = 0; k < count; ++k) {
    // The position stays at the end, so later reads fail too; a prefix lost here reads as 0, and
    // bitDoubleWithDefault then returns its fallback.
    if (bit_ >= data_.size() * 8) {
      cutShort_ = true;
      return 0;
    }
    const unsigned bitValue = (data_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1U;
    value = (value << 1) | bitValue;
    ++bit_;
  }
  return value;
}

std::uint64_t BitStream::rawLittle(int bytes) {
  std::uint64_t value = 0;
  for (int k = 0; k < bytes; ++k) value |= bits(8) << (8 * k);
  return value;
}

double BitStream::rawDouble() { return std::bit_cast<double>(rawLittle(8)); }

int BitStream::bitShort() {
  switch (bits(2)) {
    // Sign-extended: bytes FF FF give -1, while the one-byte form gives 0 to 255.
    case 0: return static_cast<std::int16_t>(rawLittle(2));
    case 1: return static_cast<int>(bits(8));
    case 2: return 0;
    default: return 256;
  }
}

long BitStream::bitLong() {
  switch (bits(2)) {
    case 0: return static_cast<std::int32_t>(rawLittle(4));
    case 1: return static_cast<long>(bits(8));
    default: return 0;
  }
}

double BitStream::bitDouble() {
  switch (bits(2)) {
    case 0: return rawDouble();
    case 1: return 1.0;
    default: return 0.0;
  }
}

double BitStream::bitDoubleWithDefault(double fallback) {
  constexpr std::uint64_t kLowHalf = 0xFFFF'FFFFULL;
  constexpr std::uint64_t kBytesFiveAndSix = 0xFFFFULL << 32;
  const auto given = std::bit_cast<std::uint64_t>(fallback);
  switch (bits(2)) {
    case 0: return fallback;
    case 1: return std::bit_cast<double>((given & ~kLowHalf) | rawLittle(4));
    case 2: {
      // Bytes five and six precede the low half, so the two reads must stay in this order.
      const std::uint64_t middle = rawLittle(2) << 32;
      const std::uint64_t low = rawLittle(4);
      return std::bit_cast<double>((given & ~(kLowHalf | kBytesFiveAndSix)) | middle | low);
    }
    default: return rawDouble();
  }
}

}  // namespace quilmar::prep
