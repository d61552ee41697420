// The power-of-ten table against exact big-integer arithmetic: each entry must be the extended
// value nearest to its power of ten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "services/power_of_ten_table.h"

namespace quilmar {
namespace {

// A nonnegative integer in base 2^32, least significant limb first, without leading zero limbs.
using Big = std::vector<std::uint32_t>;

Big big(std::uint64_t value) {
  Big result{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  while (!result.empty() && result.back() == 0) result.pop_back();
  return result;
}

Big times(Big value, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : value) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) value.push_back(static_cast<std::uint32_t>(carry));
  return value;
}

Big times(const Big& a, const Big& b) {
  Big result(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const std::uint64_t sum = std::uint64_t{a[i]} * b[j] + result[i + j] + carry;
      result[i + j] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    result[i + b.size()] = static_cast<std::uint32_t>(carry);
  }
  while (!result.empty() && result.back() == 0) result.pop_back();
  return result;
}

Big shifted(const Big& value, int bits) {
  Big result = value;
  for (int i = 0; i < bits; ++i) result = times(result, 2);
  return result;
}

int compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// |a - b|.
Big distance(Big a, Big b) {
  if (compare(a, b) < 0) std::swap(a, b);
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t limb = std::int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = limb < 0 ? 1 : 0;
    a[i] = static_cast<std::uint32_t>(limb + (borrow << 32));
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
  return a;
}

Big tenToThe(int k) {
  Big result = big(1);
  for (int i = 0; i < k; ++i) result = times(result, 10);
  return result;
}

constexpr int kScale = 16383 + 63;  // value = significand * 2^(biased - kScale)

TEST(PowerOfTenTable, EveryKOfTheThreeGroups) {
  std::vector<int> expected;
  for (int k = 1; k <= 7; ++k) expected.push_back(k);
  for (int k = 8; k <= 56; k += 8) expected.push_back(k);
  for (int k = 64; k <= 320; k += 64) expected.push_back(k);
  for (int i = 0; i < kPowersOfTenCount; ++i) {
    EXPECT_EQ(kTenToThePlus[static_cast<std::size_t>(i)].k, expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(kTenToTheMinus[static_cast<std::size_t>(i)].k, expected[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(kTenToThePlus[kEightsStart].k, 8);
  EXPECT_EQ(kTenToThePlus[kSixtyFoursStart].k, 64);
}

// m * 2^e is nearest to 10^k when 2|m * 2^e - 10^k| < 2^e; both sides are scaled to integers.
TEST(PowerOfTenTable, PlusEntriesAreNearest) {
  for (const auto& entry : kTenToThePlus) {
    ASSERT_GE(entry.significand, std::uint64_t{1} << 63) << entry.k;
    const int e = entry.biasedExponent - kScale;
    const int up = std::max(0, -e);
    const Big m = shifted(big(entry.significand), e + up);
    const Big target = shifted(tenToThe(entry.k), up);
    const Big halfUnit = shifted(big(1), e + up);
    EXPECT_LT(compare(times(distance(m, target), 2), halfUnit), 0) << "10^" << entry.k;
    // 5^k has at most 64 bits up to k = 27: exact there.
    if (entry.k <= 27) {
      EXPECT_EQ(compare(m, target), 0) << "10^" << entry.k;
    }
  }
}

// m * 2^e is nearest to 10^-k when 2|m * 10^k - 2^-e| < 10^k.
TEST(PowerOfTenTable, MinusEntriesAreNearest) {
  for (const auto& entry : kTenToTheMinus) {
    ASSERT_GE(entry.significand, std::uint64_t{1} << 63) << entry.k;
    const int e = entry.biasedExponent - kScale;
    ASSERT_LT(e, 0);
    const Big power = tenToThe(entry.k);
    const Big scaled = times(big(entry.significand), power);
    EXPECT_LT(compare(times(distance(scaled, shifted(big(1), -e)), 2), power), 0) << "10^-" << entry.k;
  }
}

}  // namespace
}  // namespace quilmar
