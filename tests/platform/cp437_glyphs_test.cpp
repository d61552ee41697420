#include "platform/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quilmar::platform {
namespace {

TEST(Cp437Glyphs, KnownSymbols) {
  EXPECT_EQ(cp437Glyph('A'), "A");
  EXPECT_EQ(cp437Glyph(' '), " ");
  EXPECT_EQ(cp437Glyph(0), " ");
  EXPECT_EQ(cp437Glyph(1), "\u263a");
  EXPECT_EQ(cp437Glyph(7), "\u2022");
  EXPECT_EQ(cp437Glyph(8), "\u25d8");
  EXPECT_EQ(cp437Glyph(10), "\u25d9");
  EXPECT_EQ(cp437Glyph(13), "\u266a");
  EXPECT_EQ(cp437Glyph(27), "\u2190");
  EXPECT_EQ(cp437Glyph(127), "\u2302");
  EXPECT_EQ(cp437Glyph(0x80), "\u00c7");
  EXPECT_EQ(cp437Glyph(0x9b), "\u00a2");
  EXPECT_EQ(cp437Glyph(0xb3), "\u2502");
  EXPECT_EQ(cp437Glyph(0xc9), "\u2554");
  EXPECT_EQ(cp437Glyph(0xdb), "\u2588");
  EXPECT_EQ(cp437Glyph(0xe1), "\u00df");
  EXPECT_EQ(cp437Glyph(0xfe), "\u25a0");
  EXPECT_EQ(cp437Glyph(0xff), "\u00a0");
}

// No byte reaches the terminal as a control: every glyph is one printable code point, and
// apart from the blanks of 0, 32 and 255 no two bytes look alike.
TEST(Cp437Glyphs, EveryByteIsOnePrintableSymbol) {
  std::set<std::string> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string glyph(cp437Glyph(static_cast<unsigned char>(byte)));
    ASSERT_FALSE(glyph.empty()) << byte;
    const auto lead = static_cast<unsigned char>(glyph[0]);
    EXPECT_TRUE(lead >= 0x20 && lead != 0x7f) << byte;
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : 3;
    EXPECT_EQ(glyph.size(), length) << byte;
    for (std::size_t i = 1; i < glyph.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(glyph[i]) & 0xc0, 0x80) << byte;
    }
    // C1 controls U+0080..U+009F would be controls to some terminals.
    if (length == 2) {
      EXPECT_FALSE(lead == 0xc2 && static_cast<unsigned char>(glyph[1]) < 0xa0) << byte;
    }
    if (byte != 0 && byte != 255) {
      EXPECT_TRUE(seen.insert(glyph).second) << byte;
    }
  }
}

}  // namespace
}  // namespace quilmar::platform
