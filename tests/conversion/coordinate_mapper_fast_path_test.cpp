// The fast path of plainValue and verticalValue for plain decimal lines against the general path:
// the same text, the same single bit for bit, and the same failure at the same place.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/coordinate_mapper.h"
#include "dos_rules/run_failure.h"
#include "dos_rules/wide_arithmetic.h"
#include "support/padded_text.h"
#include "support/random.h"

namespace quilmar {
namespace {

struct Outcome {
  std::string text;
  std::uint32_t wholeBits = 0;
  int failure = 0;
  std::uint16_t site = 0;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "\"" << o.text << "\" bits " << std::hex << o.wholeBits << " failure " << std::dec
         << o.failure << " site " << o.site;
  }
};

template <typename Map>
Outcome outcomeOf(Map&& map) {
  Outcome outcome;
  try {
    const NumberSlot slot = map();
    outcome.text = slot.text;
    outcome.wholeBits = std::bit_cast<std::uint32_t>(slot.whole);
  } catch (const RunFailure& failure) {
    outcome.failure = failure.number();
    outcome.site = failure.location().offset;
  }
  return outcome;
}

constexpr UInt128 kEighteenDigits = 1'000'000'000'000'000'000;

std::string digitsText(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random.below(10));
  return text;
}

// Plain decimals of every length and point place, runs of nines and zeros that put a value next
// to a whole, values next to wholes of the scale, and a few lines that are not plain at all.
std::vector<std::string> valueLines(float scale) {
  std::vector<std::string> lines = {
      "", "-", "+", ".", "-.", "0", "-0", "-0.0", "+0.", ".0", "5.", ".5", "-.5", "+3.25",
      "12.99999999", "12.9999999", "-12.00000001", "4194303.5", "4194304", "4194304.5",
      "-4194303.9", "-4194304", "8388607.75", "16777217", "123456789012345678",
      "1234567890123456789", "0.000000000000000001", "-0.000000000000000001",
      "000000000000000000012.5", "1..2", "1.2.", "1.5E3", " 7", "7 ", "1.5%", "&H10", "1e400",
      "1099511627775", "1099511627776", "1099511.627776", "-1099511.627775", "236.0", "237",
      // Fractions whose first three digits are or are not all 0 or all 9, by whole parts on
      // either side of the bound below which those three decide.
      "7999.001", "-7999.001", "7999.998999", "-7999.998999", "7999.0009999", "7999.999",
      "7999.9990001", "7999.9", "7999.99", "-7999.09", "8000.001", "-8000.998", "8387.001",
      "0.001", "-0.001", "-0.999", "0.0009", "3.1", "-3.10"};
  Random random(0x5EED0000u + std::bit_cast<std::uint32_t>(scale));
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    const int sign = random.below(4);
    if (sign == 0) line += '-';
    if (sign == 1) line += '+';
    const int digits = 1 + random.below(20);
    const int point = random.below(digits + 2) - 1;  // -1: none; digits: a point at the end
    std::string body = digitsText(random, digits);
    if (random.below(4) == 0) {
      // A long run of nines or zeros right after the point: a whole, or a hair from one.
      const char run = random.below(2) == 0 ? '9' : '0';
      const int place = point < 0 ? digits : point;
      for (int j = place; j < digits; ++j) body[static_cast<std::size_t>(j)] = run;
      if (random.below(2) == 0 && digits > 0) body.back() = static_cast<char>('0' + random.below(10));
    }
    if (point >= 0) body.insert(static_cast<std::size_t>(point), ".");
    lines.push_back(line + body);
  }
  // k / scale and its neighbours, which the product brings to a hair from the whole k.
  for (int i = 0; i < 8000; ++i) {
    const double whole = static_cast<double>(random.below(2'000'000)) - 1'000'000.0;
    const double value = whole / static_cast<double>(scale);
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", random.below(12), value);
    lines.emplace_back(text);
    std::snprintf(text, sizeof text, "%.*f", 3 + random.below(10),
                  std::nextafter(value, random.below(2) == 0 ? 1e300 : -1e300));
    lines.emplace_back(text);
  }
  // Lines whose product with the scale lies a few units of the last place below or above a
  // whole: scale = s * 2^-shift and v = n / 10^k put s * n within r of a multiple of
  // 2^shift * 10^k, for n = r / s modulo that (s odd and no multiple of 5 has an inverse).
  const auto bits = std::bit_cast<std::uint32_t>(scale);
  const std::uint64_t s = (bits & 0x7FFFFF) | 0x800000;
  const int shift = 150 - static_cast<int>((bits >> 23) & 0xFF);
  const int oddShift = std::countr_zero(s);
  if (scale > 0 && s % 5 != 0 && shift - oddShift >= 1 && shift - oddShift <= 60) {
    const std::uint64_t odd = s >> oddShift;
    for (int k = 0; k <= 12; ++k) {
      UInt128 modulus = UInt128{1} << (shift - oddShift);
      for (int i = 0; i < k; ++i) modulus *= 10;
      // The inverse of `odd` modulo `modulus` by Euclid, in signed steps on 128 bits.
      __extension__ typedef __int128 Int128;
      Int128 a = static_cast<Int128>(odd % modulus), b = static_cast<Int128>(modulus);
      Int128 x0 = 1, x1 = 0;
      while (b != 0) {
        const Int128 q = a / b;
        const Int128 t = a - q * b;
        a = b;
        b = t;
        const Int128 u = x0 - q * x1;
        x0 = x1;
        x1 = u;
      }
      const UInt128 inverse = static_cast<UInt128>((x0 % static_cast<Int128>(modulus) +
                                                     static_cast<Int128>(modulus)) %
                                                    static_cast<Int128>(modulus));
      for (std::uint64_t r : {1u, 2u, 3u, 1000u}) {
        for (bool below : {false, true}) {
          const UInt128 target = below ? modulus - r : r;
          UInt128 n = target * inverse % modulus;
          for (int step = 0; step < 40 && n < kEighteenDigits; ++step, n += modulus) {
            auto decimal = [k](UInt128 digits) {
              std::string text = std::to_string(static_cast<std::uint64_t>(digits));
              if (text.size() <= static_cast<std::size_t>(k)) {
                text.insert(0, static_cast<std::size_t>(k) + 1 - text.size(), '0');
              }
              text.insert(text.size() - static_cast<std::size_t>(k), ".");
              return text;
            };
            const std::string body = decimal(n);
            // Further digits move the value by less than a unit of its last kept place; n - 1
            // and nines come as near as they like to n from below.
            const std::string longer[] = {body, body + digitsText(random, 1 + random.below(6)),
                                          decimal(n - 1) + "999999"};
            for (const std::string& line : longer) {
              lines.push_back(line);
              lines.push_back("-" + line);
            }
          }
        }
      }
    }
  }
  return lines;
}

TEST(CoordinateMapperFastPath, PlainAndVerticalValuesMatchTheGeneralPath) {
  const float scales[] = {ConversionRun::kVerticalScale, 1.0f, 0.5f, 3.0f, 0.001f, 1000.0f,
                          0.04f, 0.02f, 0x1p-29f, 5e6f, -0.84f, 0.0f};
  const float bases[] = {CoordinateMapper::kScreenBottom, CoordinateMapper::kTextBaseline, 0.5f,
                         -4194304.0f, 4194303.0f, 1e9f};
  for (float scale : scales) {
    const CoordinateMapper mapper(scale);
    // Each line followed by slack of one of the hostile bytes in turn: a fast path that let
    // the bytes past the line's end count would read a digit, a point, a CR or a sign there.
    std::size_t turn = 0;
    for (const std::string& line : valueLines(scale)) {
      const char pad = kHostilePads[turn++ % std::size(kHostilePads)];
      const PaddedText padded(line, pad);
      ASSERT_EQ(outcomeOf([&] { return mapper.plainValue(padded.line()); }),
                outcomeOf([&] { return mapper.plainValueGeneral(line); }))
          << "plain " << line << " padded with " << int{pad};
      for (float base : bases) {
        ASSERT_EQ(outcomeOf([&] { return mapper.verticalValue(padded.line(), base); }),
                  outcomeOf([&] { return mapper.verticalValueGeneral(line, base); }))
            << "vertical " << line << " scale " << scale << " base " << base << " padded with "
            << int{pad};
      }
    }
  }
}

}  // namespace
}  // namespace quilmar
