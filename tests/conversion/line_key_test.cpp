#include "conversion/line_key.h"

#include "conversion/entity_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/padded_text.h"

namespace quilmar {
namespace {

// A line compared as one number against the same line compared byte by byte: lines of every
// length around the seven bytes a short text holds, equal, one byte off, or a prefix.
constexpr std::string_view kTexts[] = {" 10", "  1", "LINE", "CIRCLE", "EOF", "POINT", "ABCDEFG"};
constexpr ShortText kKeys[] = {ShortText(" 10"),    ShortText("  1"),   ShortText("LINE"),
                               ShortText("CIRCLE"), ShortText("EOF"),   ShortText("POINT"),
                               ShortText("ABCDEFG")};

// Lines around the texts: each text, one byte off, its prefixes, and a few others; with the
// texts of three bytes followed by more bytes, and longer than 256 bytes (a length that
// overflows a byte lands on another text's length there).
std::vector<std::string> linesAroundTexts() {
  std::vector<std::string> lines = {"", " ", "LINES", "LIN", "LINE\r", "ABCDEFGH", "10", " 1",
                                    std::string("LINE\0", 5), "line", " 10 ",
                                    " 10" + std::string(256, ' '), " 10" + std::string(253, '0')};
  for (std::string_view text : kTexts) {
    lines.emplace_back(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string off(text);
      off[i] = static_cast<char>(off[i] ^ 1);
      lines.push_back(off);
      lines.emplace_back(text.substr(0, i));
    }
  }
  return lines;
}

TEST(ShortText, ComparesAsTheBytesDo) {
  for (const std::string& line : linesAroundTexts()) {
    // As the line reader gives it: kLineSlack bytes of no meaning after the line.
    for (char pad : {'E', '9', '\r', ' ', '\0'}) {
      const PaddedText padded(line, pad);
      for (std::size_t k = 0; k < std::size(kTexts); ++k) {
        EXPECT_EQ(padded.line() == kKeys[k], line == kTexts[k])
            << "'" << line << "' and '" << kTexts[k] << "', padded with " << int{pad};
      }
    }
  }
}

// A line's key of one length against the texts of that length, as the entity readers compare
// code lines, and against the bytes.
template <std::size_t kSize>
void expectKeysOfLengthCompareAsTheBytesDo() {
  for (const std::string& line : linesAroundTexts()) {
    for (char pad : {'E', '9', '\r', ' ', '\0'}) {
      const PaddedText padded(line, pad);
      for (std::size_t k = 0; k < std::size(kTexts); ++k) {
        if (kTexts[k].size() != kSize) continue;
        EXPECT_EQ(ShortText::keyOfLength<kSize>(padded.line()) == kKeys[k].keyOfLength(),
                  line == kTexts[k])
            << "'" << line << "' and '" << kTexts[k] << "', padded with " << int{pad};
      }
    }
  }
}

TEST(ShortText, KeysOfOneLengthCompareAsTheBytesDo) {
  expectKeysOfLengthCompareAsTheBytesDo<3>();
  expectKeysOfLengthCompareAsTheBytesDo<4>();
  expectKeysOfLengthCompareAsTheBytesDo<5>();
  expectKeysOfLengthCompareAsTheBytesDo<6>();
}

// The kind by one multiply and one compare against the kind by comparing the bytes with each name.
TEST(EntityKind, IsTheNameTheLineHas) {
  const std::pair<std::string_view, EntityKind> kNames[] = {
      {"LINE", EntityKind::Line},   {"CIRCLE", EntityKind::Circle}, {"ARC", EntityKind::Arc},
      {"TEXT", EntityKind::Text},   {"SOLID", EntityKind::Solid},   {"POINT", EntityKind::Point},
      {"EOF", EntityKind::End}};
  std::vector<std::string> lines = {"", "  0", "0.0", "ENTITIES", "LINES", "line", "POLYLINE",
                                    "VERTEX", "SEQEND", "INSERT", "ENDSEC", "CIRCLE ", " ARC",
                                    // First bytes on either side of the capital letters.
                                    "@INE", "[OF", "ZRC", "`EXT", "\xC1RC", "AOLID"};
  for (const auto& [name, kind] : kNames) {
    lines.emplace_back(name);
    for (std::size_t i = 0; i < name.size(); ++i) {
      std::string off(name);
      off[i] = static_cast<char>(off[i] + 1);
      lines.push_back(off);
      lines.emplace_back(name.substr(0, i));
    }
  }
  for (int n = 0; n < 1 << 12; ++n) lines.push_back(std::to_string(n));
  for (const std::string& line : lines) {
    EntityKind byBytes = EntityKind::None;
    for (const auto& [name, kind] : kNames) {
      if (line == name) byBytes = kind;
    }
    for (char pad : {'\0', 'E', 'F', '9'}) {
      EXPECT_EQ(entityKindOf(PaddedText(line, pad).line()), byBytes)
          << "'" << line << "' padded with " << int{pad};
    }
  }
}

}  // namespace
}  // namespace quilmar
