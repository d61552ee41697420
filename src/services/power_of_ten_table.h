#pragma once

#include <array>
#include <cstdint>

namespace quilmar {

// 10^k as a whole number, for k = 0..19 (10^19 < 2^64).
inline constexpr std::array<std::uint64_t, 20> kWholePowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;  // wraps once, after the last entry is set
  }
  return powers;
}();
constexpr std::uint64_t tenToThe(int k) { return kWholePowersOfTen[static_cast<std::size_t>(k)]; }

// One factor of the power-of-ten table: the extended value nearest to 10^k or to 10^-k, as its
// biased exponent and its 64-bit significand (leading bit set).
struct PowerOfTen {
  int k;
  std::uint16_t biasedExponent;
  std::uint64_t significand;
};

// k = 1..7, then 8..56 in steps of 8, then 64..320 in steps of 64: one factor per octal digit of
// an exponent up to 511. The indices of the three groups start at these places.
inline constexpr int kPowersOfTenCount = 19;
inline constexpr int kUnitsStart = 0;
inline constexpr int kEightsStart = 7;
inline constexpr int kSixtyFoursStart = 14;

// F+(k), nearest to 10^k: exact for k <= 27, where 5^k still has at most 64 bits.
extern const std::array<PowerOfTen, kPowersOfTenCount> kTenToThePlus;
// F-(k), nearest to 10^-k.
extern const std::array<PowerOfTen, kPowersOfTenCount> kTenToTheMinus;

}  // namespace quilmar
