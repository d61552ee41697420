// formatSingle against a slow reference that is plainly right: the exact decimal expansion of the
// single (big integers), its leading 16 digits rounded to nearest with a half going up, then the
// seven-digit and form rules. The extended steps of digitForm may decide otherwise only within a
// hundredth of a unit of a tie at the 16th digit; there digitForm's digits stand, and any text
// that then differs must be listed below.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/number_text.h"
#include "services/number_text_steps.h"
#include "support/random.h"

namespace quilmar {
namespace {

// A nonnegative integer in base 10^9, least significant limb first.
using Decimal = std::vector<std::uint32_t>;
constexpr std::uint32_t kLimb = 1'000'000'000;

void multiply(Decimal& value, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : value) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimb);
    carry = product / kLimb;
  }
  while (carry != 0) {
    value.push_back(static_cast<std::uint32_t>(carry % kLimb));
    carry /= kLimb;
  }
}

std::string digitsOf(const Decimal& value) {
  std::string text = std::to_string(value.back());
  for (auto it = value.rbegin() + 1; it != value.rend(); ++it) {
    char limb[9];
    std::uint32_t rest = *it;
    for (int i = 8; i >= 0; --i, rest /= 10) limb[i] = static_cast<char>('0' + rest % 10);
    text.append(limb, 9);
  }
  return text;
}

// 2^e for e >= 0 and 5^-e for e < 0, for every exponent of a single's last bit.
class ExactPowers {
 public:
  ExactPowers() {
    for (int e = kLeast; e <= kGreatest; ++e) {
      Decimal power{1};
      for (int i = 0; i < (e < 0 ? -e : e); ++i) multiply(power, e < 0 ? 5 : 2);
      powers_.push_back(power);
    }
  }
  const Decimal& of(int e) const { return powers_[static_cast<std::size_t>(e - kLeast)]; }

 private:
  static constexpr int kLeast = -149;
  static constexpr int kGreatest = 104;
  std::vector<Decimal> powers_;
};

struct Reference {
  std::string digits;  // rounded to 16 digits, without trailing zeros
  int exponent;        // |a| is about 0.digits * 10^exponent
  bool nearTie;        // the dropped part lies within a hundredth of a half unit
};

// |a| = m * 2^e = m * 5^-e / 10^-e for e < 0, or m * 2^e.
Reference referenceDigits(float a, const ExactPowers& powers) {
  const auto bits = std::bit_cast<std::uint32_t>(a) & 0x7FFFFFFFu;
  const int biased = static_cast<int>(bits >> 23);
  const std::uint32_t m = biased == 0 ? bits & 0x7FFFFF : (bits & 0x7FFFFF) | 0x800000;
  const int e = (biased == 0 ? 1 : biased) - 150;
  Decimal exact = powers.of(e);
  multiply(exact, m);
  std::string digits = digitsOf(exact);
  int exponent = static_cast<int>(digits.size()) - (e < 0 ? -e : 0);
  bool nearTie = false;
  if (digits.size() > 16) {
    const std::string tail = digits.substr(16, 2) + "0";
    nearTie = tail.compare(0, 2, "49") == 0 || tail.compare(0, 2, "50") == 0;
    const bool up = digits[16] >= '5';
    digits.resize(16);
    if (up) {
      int i = 15;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
      if (i < 0) {
        digits = "1" + std::string(15, '0');
        ++exponent;
      } else {
        ++digits[static_cast<std::size_t>(i)];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent, nearTie};
}

// The seven-digit rule and the choice of form, from a digit string and its exponent.
std::string referenceText(bool negative, std::string digits, int exponent) {
  if (digits.size() > 7) {
    const bool up = digits[7] >= '5';
    digits.resize(7);
    if (up) {
      int i = 6;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
      if (i < 0) {
        digits = "1";
        ++exponent;
      } else {
        ++digits[static_cast<std::size_t>(i)];
      }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  }
  const int n = static_cast<int>(digits.size());
  const std::string sign = negative ? "-" : " ";
  if (exponent - n < -7 || exponent > 7) {
    const int power = exponent - 1;
    std::string text = sign + digits.substr(0, 1);
    if (n > 1) text += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", power < 0 ? '-' : '+', power < 0 ? -power : power);
    return text + tail;
  }
  if (exponent >= n) return sign + digits + std::string(static_cast<std::size_t>(exponent - n), '0');
  if (exponent > 0) return sign + digits.substr(0, static_cast<std::size_t>(exponent)) + "." + digits.substr(static_cast<std::size_t>(exponent));
  return sign + "." + std::string(static_cast<std::size_t>(-exponent), '0') + digits;
}

// The singles whose text differs from the exact rule's: digitForm's extended steps came down on the
// other side of a tie at the 16th digit, and the seven-digit rounding carried that into the text.
// Kept as digitForm gives them. The sweep over every single (DISABLED_EverySingle) finds
// 13746932 singles whose 16 digits part from the exact rounding, every one at a tie (most are
// exact ties: 17 significant digits ending in 5, which the lift of 922 * 2^-64, a shade under half
// a unit, sends down unless the scaling erred upwards), and not one whose text differs.
struct NearTie {
  std::uint32_t bits;
  const char* text;   // formatSingle's
  const char* exact;  // from the exactly rounded 16 digits
};
const std::vector<NearTie> kNearTies = {};

// Checks singles and keeps what it finds; one per thread.
class Checker {
 public:
  explicit Checker(const ExactPowers& powers) : powers_(powers) {}

  void check(float a) {
    if (a == 0.0f) return;
    const auto bits = std::bit_cast<std::uint32_t>(a);
    const Reference exact = referenceDigits(a, powers_);
    const DigitForm form = digitForm(a);
    const std::string text = formatSingle(a);
    // The steps after digitForm, on digitForm's own digits.
    const std::string fromForm = referenceText(bits >> 31, std::string(form.digitText()), form.exponent);
    if (text != fromForm) {
      fail() << std::hex << "bits " << bits << ": '" << text << "', from its digits '" << fromForm << "'\n";
    }
    if (form.digitText() == exact.digits && form.exponent == exact.exponent) return;
    // digitForm itself may part from the exact rounding only right at a tie.
    if (!exact.nearTie) {
      fail() << std::hex << "bits " << bits << std::dec << ": digitForm " << form.digitText() << " E"
             << form.exponent << ", exact " << exact.digits << " E" << exact.exponent << "\n";
      return;
    }
    ++nearTieDigits_;
    if (text != referenceText(bits >> 31, exact.digits, exact.exponent)) differentTexts_.push_back(bits);
  }

  // The differing texts must be the recorded ones.
  void expectRecorded() const {
    EXPECT_EQ(failures_.str(), "");
    for (std::uint32_t bits : differentTexts_) {
      bool recorded = false;
      for (const auto& tie : kNearTies) recorded = recorded || tie.bits == bits;
      EXPECT_TRUE(recorded) << "text beside the exact rule, not recorded: " << std::hex << bits;
    }
  }

  void add(const Checker& other) {
    failures_ << other.failures_.str();
    nearTieDigits_ += other.nearTieDigits_;
    differentTexts_.insert(differentTexts_.end(), other.differentTexts_.begin(), other.differentTexts_.end());
  }

  long nearTieDigits() const { return nearTieDigits_; }
  const std::vector<std::uint32_t>& differentTexts() const { return differentTexts_; }

 private:
  // At most a few failures are kept in full.
  std::ostream& fail() {
    ignored_.str("");
    return ++failureCount_ <= 10 ? failures_ : ignored_;
  }

  const ExactPowers& powers_;
  std::ostringstream failures_;
  std::ostringstream ignored_;
  int failureCount_ = 0;
  long nearTieDigits_ = 0;
  std::vector<std::uint32_t> differentTexts_;
};

TEST(FormatAgainstReference, ManySingles) {
  const ExactPowers powers;
  Checker checker(powers);
  // Random bit patterns, then the neighbours of the powers of ten and of the halves at the eighth
  // digit.
  Random random(11);
  for (int i = 0; i < 1'000'000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random.next());
    if ((bits & 0x7F800000u) != 0x7F800000u) checker.check(std::bit_cast<float>(bits));
  }
  for (int k = -45; k <= 38; ++k) {
    for (double mantissa : {1.0, 1.2345675, 1.2345685, 9.9999995, 5.0, 2.5}) {
      const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(mantissa * std::pow(10.0, k)));
      for (std::uint32_t neighbour = bits - 3; neighbour != bits + 4; ++neighbour) {
        if ((neighbour & 0x7F800000u) != 0x7F800000u) checker.check(std::bit_cast<float>(neighbour));
      }
    }
  }
  for (const auto& tie : kNearTies) {
    EXPECT_EQ(formatSingle(std::bit_cast<float>(tie.bits)), tie.text) << std::hex << tie.bits;
    checker.check(std::bit_cast<float>(tie.bits));
  }
  checker.expectRecorded();
  RecordProperty("digitFormsAtATie", static_cast<int>(checker.nearTieDigits()));
}

// Every positive finite single (the sign changes nothing but the sign character), on two threads;
// many minutes long, so run by hand with --gtest_also_run_disabled_tests when digitForm or the
// table changes. It prints the list of differing texts.
TEST(FormatAgainstReference, DISABLED_EverySingle) {
  const ExactPowers powers;
  constexpr std::uint32_t kEnd = 0x7F800000u;
  Checker first(powers);
  Checker second(powers);
  auto sweep = [](Checker& checker, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t bits = from; bits < to; ++bits) checker.check(std::bit_cast<float>(bits));
  };
  std::thread worker(sweep, std::ref(second), kEnd / 2, kEnd);
  sweep(first, 1, kEnd / 2);
  worker.join();
  first.add(second);
  std::printf("%ld digit forms beside the exact rounding, all at a tie\n", first.nearTieDigits());
  for (std::uint32_t bits : first.differentTexts()) {
    const float a = std::bit_cast<float>(bits);
    const Reference exact = referenceDigits(a, powers);
    std::printf("    {0x%08X, \"%s\", \"%s\"},\n", bits, formatSingle(a).c_str(),
                referenceText(false, exact.digits, exact.exponent).c_str());
  }
  first.expectRecorded();
}

}  // namespace
}  // namespace quilmar
