#include "conversion/line_key.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "services/text_file.h"

namespace quilmar {
namespace {

// A line compared as one number against the same line compared byte by byte: lines of every
// length around the seven bytes a short text holds, equal, one byte off, or a prefix.
TEST(ShortText, ComparesAsTheBytesDo) {
  constexpr std::string_view kTexts[] = {" 10", "  1", "LINE", "CIRCLE", "EOF", "POINT", "ABCDEFG"};
  constexpr ShortText kKeys[] = {ShortText(" 10"),    ShortText("  1"),   ShortText("LINE"),
                                 ShortText("CIRCLE"), ShortText("EOF"),   ShortText("POINT"),
                                 ShortText("ABCDEFG")};
  std::vector<std::string> lines = {"", " ", "LINES", "LIN", "LINE\r", "ABCDEFGH", "10", " 1",
                                    std::string("LINE\0", 5), "line", " 10 "};
  for (std::string_view text : kTexts) {
    lines.emplace_back(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string off(text);
      off[i] = static_cast<char>(off[i] ^ 1);
      lines.push_back(off);
      lines.emplace_back(text.substr(0, i));
    }
  }
  for (const std::string& line : lines) {
    // As TextFile::readLine gives it: kLineSlack bytes of no meaning after the line.
    const std::string padded = line + std::string(kLineSlack, 'E');
    const std::string_view view(padded.data(), line.size());
    for (std::size_t k = 0; k < std::size(kTexts); ++k) {
      EXPECT_EQ(view == kKeys[k], view == kTexts[k]) << "'" << line << "' and '" << kTexts[k] << "'";
    }
  }
}

}  // namespace
}  // namespace quilmar
