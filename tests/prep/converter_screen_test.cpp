// The pixels the preparer foresees are the converter's: from the text written, by the
// converter's screen mapping.
#include "prep/converter_screen.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "prep/number_format.h"

namespace quilmar::prep {
namespace {

TEST(ConverterScreen, PixelsComeFromTheTextWritten) {
  const struct {
    Number number;
    long long column;
    long long row;
  } cases[] = {
      // Written as 30 (10 significant digits), so column 30, not the 29 of the double held.
      {{29.999999999999996, ""}, 30, 199 - 25},
      // The drawing's own text is written as it stands, and read so.
      {{12.25, "12.25"}, 12, 199 - 10},
      // 0.843 * 1000 in extended is 842.99999475: floored to 842, not 843.
      {{1000, "1000"}, 1000, 199 - 842},
      {{-0.5, "-0.5"}, -1, 199 - -1},
      // Beyond a single: the converter fails with Overflow.
      {{1e300, ""}, kBeyondScreen, kBeyondScreen},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pixelColumn(c.number), c.column) << c.number.value;
    EXPECT_EQ(pixelRow(c.number), c.row) << c.number.value;
  }
  EXPECT_EQ(pixelRow(Number{1000, "1000"}, kTextBaseline), 191 - 842);
}

// The pixel of a computed value is found without its text where the text cannot move it; it must
// be the pixel of the text written, always: at whole pixels, where the ten digits round across
// one, where the single or the 0.843 product decides, for small values that lose their digits,
// and beyond the range where double arithmetic alone settles the pixel.
TEST(ConverterScreen, AComputedValueLandsWhereItsTextDoes) {
  const auto ofText = [](double value) {
    const std::string text = computedDecimal(value);
    double read = 0;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return read;
  };
  std::vector<double> values = {0, -0.0, 4e-10, -4e-10, -6e-10, 5e-10, -5e-10, 1e-9, -1e-9,
                                29.9999999996, 29.99999999949, -29.9999999996, 16777216.5,
                                16777217, 123456789.49, 123456789.5, 1e15 + 0.5, 1e300, -1e300,
                                // a single rounds these to the whole above
                                13 - 3e-7, -13 - 3e-7, 4194303.8, 4194303.99, 4194304.5};
  const double offsets[] = {-2e-9, -1e-9, -5e-10, -4.9e-10, -1e-12, 0,
                            1e-12, 4.9e-10, 5e-10, 1e-9, 2e-9};
  for (int whole = -3; whole <= 700; whole += 7) {
    for (double offset : offsets) {
      values.push_back(whole + offset);
      values.push_back(whole / static_cast<double>(0.843f) + offset);  // a row's edge
      values.push_back(whole * (1 + offset));
    }
  }
  for (double value : values) {
    const Number computedNumber{value, {}};
    EXPECT_EQ(pixelColumn(computedNumber), pixelColumn(ofText(value))) << value;
    EXPECT_EQ(pixelRow(computedNumber), pixelRow(ofText(value))) << value;
    EXPECT_EQ(pixelRow(computedNumber, kTextBaseline), pixelRow(ofText(value), kTextBaseline))
        << value;
  }
}

}  // namespace
}  // namespace quilmar::prep
