// The pixels the preparer foresees are the converter's: from the text written, by the
// converter's screen mapping.
#include "prep/converter_screen.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quilmar::prep
