#pragma once

#include <cstdint>

namespace quilmar {

// The x87 double-extended format in software: sign, 15-bit biased exponent (bias 16383) and a
// 64-bit significand with an explicit leading bit. Every operation rounds to nearest, ties to
// even, the same on every machine. Infinities and NaNs never arise: the callers raise Overflow
// before a value leaves the finite range of its destination; an operation whose rounded result
// would lie beyond the extended range, or a division by zero, raises 6 ("Overflow") itself.
class Extended {
 public:
  Extended() = default;  // +0

  // Exact. An infinity or a NaN, which the callers never pass, raises 6.
  static Extended fromDouble(double value);
  static Extended fromSingle(float value);
  static Extended fromInteger(std::int64_t value);  // exact
  // Built from its fields; `significand` has its leading bit set unless the value is zero or
  // denormal.
  static Extended fromParts(bool negative, std::uint16_t biasedExponent, std::uint64_t significand);

  bool negative() const { return negative_; }
  std::uint16_t biasedExponent() const { return exponent_; }
  std::uint64_t significand() const { return significand_; }
  bool isZero() const { return significand_ == 0; }

  // Narrowing, rounded to nearest, ties to even, with gradual underflow to denormals or a zero
  // of the same sign. Raises 6 when the rounded magnitude exceeds the largest finite value of
  // the destination: |x| >= 2^1024 - 2^970 for a double, |x| >= 2^128 - 2^103 for a single.
  double toDouble() const;
  float toSingle() const;
  // The largest whole number not above this value, exactly; a zero keeps its sign.
  Extended floor() const;

  friend Extended operator+(const Extended& a, const Extended& b);
  friend Extended operator-(const Extended& a, const Extended& b);
  friend Extended operator*(const Extended& a, const Extended& b);
  friend Extended operator/(const Extended& a, const Extended& b);
  Extended operator-() const;
  // Numeric comparison: -0 equals +0.
  friend bool operator==(const Extended& a, const Extended& b);
  friend bool operator<(const Extended& a, const Extended& b);
  friend bool operator>(const Extended& a, const Extended& b) { return b < a; }
  friend bool operator<=(const Extended& a, const Extended& b) { return !(b < a); }
  friend bool operator>=(const Extended& a, const Extended& b) { return !(a < b); }

 private:
  bool negative_ = false;
  std::uint16_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

}  // namespace quilmar
