#include "dos_rules/extended.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "dos_rules/run_failure.h"
#include "dos_rules/wide_arithmetic.h"

namespace quilmar {

namespace {

// A binary floating-point format by the precision of its significand and the range of the
// exponent of its leading bit for normal numbers; below `minExponent` come the denormals.
struct BinaryFormat {
  int precision;
  int minExponent;
  int maxExponent;
};

constexpr BinaryFormat kExtendedFormat{64, -16382, 16383};
constexpr BinaryFormat kDoubleFormat{53, -1022, 1023};
constexpr BinaryFormat kSingleFormat{24, -126, 127};

constexpr int kExtendedBias = 16383;
// An extended value is significand * 2^(max(biasedExponent, 1) - kExtendedBias - 63).
constexpr int kExtendedScale = kExtendedBias + 63;

// A rounded magnitude: significand * 2^exponent, with significand < 2^precision; it is below
// 2^(precision - 1) only for denormals (then exponent is the format's least) and for zero.
struct Rounded {
  std::uint64_t significand;
  int exponent;
};

// Rounds m * 2^e to `format`, nearest, ties to even. `sticky` says that the exact magnitude is a
// little above m * 2^e (see shiftRightRoundingToEven). Raises 6 on overflow.
Rounded roundToFormat(UInt128 m, int e, bool sticky, const BinaryFormat& format) {
  if (m == 0) return {0, 0};
  const int width = bitWidth(m);
  const int lead = e + width - 1;  // exponent of the leading bit
  int shift = width - format.precision;
  if (lead < format.minExponent) shift += format.minExponent - lead;  // fixed denormal quantum
  if (shift <= 0) {
    return {static_cast<std::uint64_t>(m << -shift), e + shift};
  }
  UInt128 q = shiftRightRoundingToEven(m, static_cast<unsigned>(shift), sticky);
  int exponent = e + shift;
  if (q == static_cast<UInt128>(1) << format.precision) {
    q >>= 1;
    ++exponent;
  }
  if (q != 0 && exponent + format.precision - 1 > format.maxExponent) raiseFailure(Failure::Overflow);
  return {static_cast<std::uint64_t>(q), exponent};
}

// The magnitude of an extended value as significand * 2^exponent, shifted so that bit 63 is set
// (denormals included); `significand` is 0 for zero.
struct Unpacked {
  std::uint64_t significand;
  int exponent;
};

Unpacked unpack(const Extended& x) {
  std::uint64_t m = x.significand();
  int e = (x.biasedExponent() == 0 ? 1 : x.biasedExponent()) - kExtendedScale;
  if (m != 0) {
    const int zeros = std::countl_zero(m);
    m <<= zeros;
    e -= zeros;
  }
  return {m, e};
}

// The results that are not normal extended values: zero, denormals, overflow.
[[gnu::noinline]] Extended packExtendedOutsideNormalRange(bool negative, UInt128 m, int e,
                                                          bool sticky) {
  const Rounded r = roundToFormat(m, e, sticky, kExtendedFormat);
  if (r.significand == 0) return Extended::fromParts(negative, 0, 0);
  const bool normal = (r.significand >> 63) != 0;
  const int biased = normal ? r.exponent + kExtendedScale : 0;
  return Extended::fromParts(negative, static_cast<std::uint16_t>(biased), r.significand);
}

// Kept inline: every operation ends here, and nearly every result is a normal number.
inline Extended packExtended(bool negative, UInt128 m, int e, bool sticky) {
  if (m == 0) return Extended::fromParts(negative, 0, 0);
  const int width = bitWidth(m);
  const int lead = e + width - 1;
  if (lead > kExtendedFormat.minExponent && lead < kExtendedFormat.maxExponent) {
    // A normal result, also after a carry: round on the low half with the leading bit at the top.
    const UInt128 top = m << (128 - width);
    std::uint64_t kept = highHalf(top);
    const std::uint64_t removed = lowHalf(top);
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    int biased = lead + kExtendedBias;
    if (roundsUpToEven(removed, kHalf, (kept & 1) != 0, sticky) && ++kept == 0) {
      kept = kHalf;
      ++biased;
    }
    return Extended::fromParts(negative, static_cast<std::uint16_t>(biased), kept);
  }
  return packExtendedOutsideNormalRange(negative, m, e, sticky);
}

// Narrowing a normal extended value whose leading bit lies in the normal range of `format`:
// the significand loses its low 64 - precision bits, rounded to nearest, ties to even, as
// roundToFormat does for it. Returns false for every other value, which takes the general path.
template <const BinaryFormat& format, int exponentBits>
bool narrowNormal(const Extended& x, std::uint64_t& bits) {
  const std::uint64_t m = x.significand();
  const int lead = x.biasedExponent() - kExtendedBias;
  // lead < maxExponent: a carry of the rounding cannot leave the range.
  if ((m >> 63) == 0 || lead < format.minExponent || lead >= format.maxExponent) return false;
  const int dropped = 64 - format.precision;
  std::uint64_t q = m >> dropped;
  const std::uint64_t removed = m & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  int exponent = lead;
  if (roundsUpToEven(removed, half, (q & 1) != 0, false)) {
    if (++q == std::uint64_t{1} << format.precision) {
      q >>= 1;
      ++exponent;
    }
  }
  const int fractionBits = format.precision - 1;
  const std::uint64_t sign = x.negative() ? std::uint64_t{1} << (fractionBits + exponentBits) : 0;
  const auto biased = static_cast<std::uint64_t>(exponent + format.maxExponent);
  bits = sign | (biased << fractionBits) | (q & ((std::uint64_t{1} << fractionBits) - 1));
  return true;
}

// The bits of an IEEE value of `format`, whose fraction field has precision - 1 bits (the
// leading bit hidden) and whose sign bit comes right above the exponent field.
std::uint64_t packIeee(bool negative, const Rounded& r, const BinaryFormat& format, int exponentBits) {
  const int fractionBits = format.precision - 1;
  const std::uint64_t hidden = std::uint64_t{1} << fractionBits;
  const std::uint64_t biased =
      r.significand >= hidden ? static_cast<std::uint64_t>(r.exponent + fractionBits + format.maxExponent) : 0;
  const std::uint64_t sign = negative ? std::uint64_t{1} << (fractionBits + exponentBits) : 0;
  return sign | (biased << fractionBits) | (r.significand & (hidden - 1));
}

// Magnitude order of two unpacked nonzero values.
bool magnitudeBelow(const Unpacked& a, const Unpacked& b) {
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

Extended addMagnitudes(bool negativeA, const Extended& a, bool negativeB, const Extended& b) {
  if (a.isZero() && b.isZero()) return Extended::fromParts(negativeA && negativeB, 0, 0);
  if (b.isZero()) return Extended::fromParts(negativeA, a.biasedExponent(), a.significand());
  if (a.isZero()) return Extended::fromParts(negativeB, b.biasedExponent(), b.significand());
  Unpacked big = unpack(a);
  Unpacked small = unpack(b);
  bool negative = negativeA;
  if (magnitudeBelow(big, small)) {
    std::swap(big, small);
    negative = negativeB;
  }
  // 62 spare bits below each significand: the sticky bit of the aligned smaller operand then
  // stands in for everything shifted out, and a sum cannot overflow 128 bits.
  const UInt128 wideBig = static_cast<UInt128>(big.significand) << 62;
  const UInt128 wideSmall = shiftRightSticky(static_cast<UInt128>(small.significand) << 62,
                                             static_cast<unsigned>(big.exponent - small.exponent));
  if (negativeA == negativeB) return packExtended(negative, wideBig + wideSmall, big.exponent - 62, false);
  const UInt128 difference = wideBig - wideSmall;
  if (difference == 0) return Extended{};  // an exact zero difference is +0
  return packExtended(negative, difference, big.exponent - 62, false);
}

}  // namespace

Extended Extended::fromParts(bool negative, std::uint16_t biasedExponent, std::uint64_t significand) {
  Extended x;
  x.negative_ = negative;
  x.exponent_ = static_cast<std::uint16_t>(biasedExponent & 0x7FFF);
  x.significand_ = significand;
  return x;
}

Extended Extended::fromDouble(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) raiseFailure(Failure::Overflow);
  if (biased == 0) return packExtended(negative, fraction, -1074, false);
  return packExtended(negative, fraction | (std::uint64_t{1} << 52), biased - 1075, false);
}

Extended Extended::fromSingle(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & ((1u << 23) - 1);
  if (biased == 0xFF) raiseFailure(Failure::Overflow);
  if (biased == 0) return packExtended(negative, fraction, -149, false);
  return packExtended(negative, fraction | (1u << 23), biased - 150, false);
}

Extended Extended::fromInteger(std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return packExtended(negative, magnitude, 0, false);
}

double Extended::toDouble() const {
  if (std::uint64_t bits; narrowNormal<kDoubleFormat, 11>(*this, bits)) {
    return std::bit_cast<double>(bits);
  }
  const Unpacked u = unpack(*this);
  const Rounded r = roundToFormat(u.significand, u.exponent, false, kDoubleFormat);
  return std::bit_cast<double>(packIeee(negative_, r, kDoubleFormat, 11));
}

float Extended::toSingle() const {
  if (std::uint64_t bits; narrowNormal<kSingleFormat, 8>(*this, bits)) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  }
  const Unpacked u = unpack(*this);
  const Rounded r = roundToFormat(u.significand, u.exponent, false, kSingleFormat);
  return std::bit_cast<float>(static_cast<std::uint32_t>(packIeee(negative_, r, kSingleFormat, 8)));
}

Extended Extended::floor() const {
  const Unpacked u = unpack(*this);
  if (u.significand == 0 || u.exponent >= 0) return *this;  // zero, or whole already
  if (u.exponent <= -64) {
    // |x| < 1: +0 above zero, -1 below.
    return negative_ ? fromInteger(-1) : Extended{};
  }
  const std::uint64_t fractionMask = (std::uint64_t{1} << -u.exponent) - 1;
  if ((u.significand & fractionMask) == 0) return *this;
  UInt128 whole = u.significand & ~fractionMask;
  if (negative_) whole += fractionMask + 1;  // the next lower whole number; may carry to 2^64
  return packExtended(negative_, whole, u.exponent, false);
}

Extended operator+(const Extended& a, const Extended& b) {
  return addMagnitudes(a.negative(), a, b.negative(), b);
}

Extended operator-(const Extended& a, const Extended& b) {
  return addMagnitudes(a.negative(), a, !b.negative(), b);
}

Extended operator*(const Extended& a, const Extended& b) {
  const bool negative = a.negative() != b.negative();
  const std::uint64_t sa = a.significand();
  const std::uint64_t sb = b.significand();
  // (A leading bit under the biased exponent 0 counts at the exponent 1, so those go below.)
  if (((sa & sb) >> 63) != 0 && a.biasedExponent() != 0 && b.biasedExponent() != 0) {
    // Two normal operands: the product's leading bit is bit 127 or 126, so packExtended's normal
    // branch reduces to a shift of at most one place before the same rounding on the low half.
    const UInt128 product = multiplyWide(sa, sb);
    const int carry = static_cast<int>(highHalf(product) >> 63);
    const int lead = a.biasedExponent() + b.biasedExponent() - 2 * kExtendedBias + carry;
    if (lead > kExtendedFormat.minExponent && lead < kExtendedFormat.maxExponent) {
      const UInt128 top = product << (1 - carry);
      std::uint64_t kept = highHalf(top);
      const std::uint64_t removed = lowHalf(top);
      constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
      int biased = lead + kExtendedBias;
      if (roundsUpToEven(removed, kHalf, (kept & 1) != 0, false) && ++kept == 0) {
        kept = kHalf;
        ++biased;
      }
      return Extended::fromParts(negative, static_cast<std::uint16_t>(biased), kept);
    }
  }
  if (a.isZero() || b.isZero()) return Extended::fromParts(negative, 0, 0);
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  return packExtended(negative, multiplyWide(ua.significand, ub.significand), ua.exponent + ub.exponent, false);
}

Extended operator/(const Extended& a, const Extended& b) {
  const bool negative = a.negative() != b.negative();
  if (b.isZero()) raiseFailure(Failure::Overflow);
  if (a.isZero()) return Extended::fromParts(negative, 0, 0);
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  // a/b = (q + r/sb) * 2^(ea - eb - 64) with q = sa * 2^64 / sb, 2^63 < q < 2^65; 62 further
  // quotient bits and a sticky remainder are more than rounding needs.
  const UInt128 dividend = static_cast<UInt128>(ua.significand) << 64;
  const UInt128 q = dividend / ub.significand;
  const UInt128 r = dividend % ub.significand;
  const UInt128 next = r << 62;
  const UInt128 low = next / ub.significand;
  const bool sticky = next % ub.significand != 0;
  return packExtended(negative, (q << 62) | low, ua.exponent - ub.exponent - 126, sticky);
}

Extended Extended::operator-() const { return fromParts(!negative_, exponent_, significand_); }

bool operator==(const Extended& a, const Extended& b) {
  if (a.isZero() && b.isZero()) return true;
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  return a.negative() == b.negative() && ua.significand == ub.significand && ua.exponent == ub.exponent;
}

bool operator<(const Extended& a, const Extended& b) {
  if (a.isZero() && b.isZero()) return false;
  if (a.negative() != b.negative()) return a.negative();
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  if (a.isZero()) return !b.negative();
  if (b.isZero()) return a.negative();
  return a.negative() ? magnitudeBelow(ub, ua) : magnitudeBelow(ua, ub);
}

}  // namespace quilmar
