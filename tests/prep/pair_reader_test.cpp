// The ASCII pairs read one at a time, against the former reader that cut the text at its
// Ctrl-Z, split it into lines and then paired them (kept here as the reference): the same
// pairs, or the same message, for random mixtures of codes, values, line ends and Ctrl-Z.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "prep/dxf_reader.h"
#include "support/random.h"

namespace quilmar::prep {
namespace {

constexpr int kRandomCases = 20000;

std::string_view trimmedLine(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool referenceCode(std::string_view line, int& code) {
  line = trimmedLine(line);
  if (line.empty()) return false;
  const char* end = line.data() + line.size();
  auto [ptr, ec] = std::from_chars(line.data(), end, code);
  return ec == std::errc{} && ptr == end && code >= -9999 && code <= 9999;
}

// The pairs as "code|value|line" lines, or the failure's message.
std::string reference(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (auto stop = text.find('\x1a'); stop != std::string_view::npos) text = text.substr(0, stop);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  std::string out;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    int code = 0;
    if (!referenceCode(lines[i], code)) {
      bool blanks = true;
      for (std::size_t k = i; k < lines.size(); ++k) blanks = blanks && trimmedLine(lines[k]).empty();
      if (blanks) break;
      return "failure at line " + std::to_string(i + 1);
    }
    if (i + 1 >= lines.size()) return "failure at line " + std::to_string(i + 1);
    out += std::to_string(code) + "|" + std::string(lines[i + 1]) + "|" + std::to_string(i + 1) + "\n";
    if (code == 0 && trimmedLine(lines[i + 1]) == "EOF") break;
  }
  return out;
}

std::string streamed(std::string_view text) {
  try {
    std::string out;
    for (const GroupPair& pair : readGroupPairs(text))
      out += std::to_string(pair.code) + "|" + pair.value + "|" + std::to_string(pair.place.at) + "\n";
    return out;
  } catch (const ReadFailure& failure) {
    const std::string message = failure.what();
    return "failure at " + message.substr(0, message.find(':'));
  }
}

TEST(PairReader, AsTheFormerReaderOverRandomLineEndsAndCtrlZ) {
  const char* const pieces[] = {"0", "  0", "10", " 20 ", "1.5", "EOF", " EOF ", "SECTION", "x",
                                "", " ", "\t", "\n", "\r", "\r\n", "\n\r", "\x1a", "-3"};
  Random random(7);
  for (int i = 0; i < kRandomCases; ++i) {
    std::string text = random.coin() ? "" : "\xEF\xBB\xBF";
    const int count = random.between(0, 24);
    for (int k = 0; k < count; ++k) {
      text += pieces[random.below(static_cast<int>(std::size(pieces)))];
      if (random.below(3) != 0) text += random.coin() ? "\n" : "\r\n";
    }
    ASSERT_EQ(streamed(text), reference(text)) << testing::PrintToString(text);
  }
}

// Lines are scanned a word at a time: a line end at every place in the word and past it, after
// bytes that look like line ends to a quick test (tabs, other control bytes) or not at all.
TEST(PairReader, LineEndsAtEveryPlaceAfterAnyByte) {
  const char fillers[] = {'a', ' ', '\t', '\x01', '\x0b', '\x0c', '\x19', '\x1b', '\x7f',
                          '\x80', '\xff'};
  for (const char* end : {"\n", "\r\n", "\r", "\x1a", "\n\r"}) {
    for (char filler : fillers) {
      for (std::size_t length = 0; length <= 20; ++length) {
        const std::string line = std::string(length, filler) + "X" + std::string(length % 3, filler);
        const std::string text = "  1\n" + line + end + "  0\nEOF\n";
        ASSERT_EQ(streamed(text), reference(text)) << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
}  // namespace quilmar::prep
