#include "prep/dxf_reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace quilmar::prep {
namespace {

constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
constexpr std::string_view kByteOrderMark{"\xEF\xBB\xBF"};
constexpr char kCtrlZ = '\x1a';
constexpr int kLongestCode = 1071;
constexpr unsigned char kExtendedCodeMarker = 255;  // 1-byte layout: a 2-byte code follows

std::string shown(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 40)) {
    const auto byte = static_cast<unsigned char>(c);
    out += (byte < 32 || byte == 127) ? '?' : c;
  }
  if (text.size() > 40) out += "...";
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool parseCode(std::string_view line, int& code) {
  line = trimmed(line);
  if (line.empty()) return false;
  const char* end = line.data() + line.size();
  auto [ptr, ec] = std::from_chars(line.data(), end, code);
  return ec == std::errc{} && ptr == end && code >= -9999 && code <= 9999;
}

// Lines end at LF, CR LF or CR alone; a mixture is fine.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<GroupPair> readAscii(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (auto stop = text.find(kCtrlZ); stop != std::string_view::npos) text = text.substr(0, stop);
  const std::vector<std::string_view> lines = splitLines(text);
  std::vector<GroupPair> pairs;
  std::size_t i = 0;
  while (i < lines.size()) {
    const Place place{false, i + 1};
    int code = 0;
    if (!parseCode(lines[i], code)) {
      bool onlyBlankLinesLeft = true;
      for (std::size_t k = i; k < lines.size() && onlyBlankLinesLeft; ++k)
        onlyBlankLinesLeft = trimmed(lines[k]).empty();
      if (onlyBlankLinesLeft) break;
      throw ReadFailure(describe(place) + ": expected a group code (a whole number), found '" +
                        shown(lines[i]) + "'");
    }
    if (i + 1 >= lines.size())
      throw ReadFailure(describe(place) + ": the file ends after group code " +
                        std::to_string(code) + ", before its value line");
    pairs.push_back({code, std::string(lines[i + 1]), place});
    i += 2;
    if (code == 0 && trimmed(pairs.back().value) == "EOF") break;
  }
  return pairs;
}

enum class ValueKind { Text, Real, Int16, Int32, Int64, Bool, Chunk };

ValueKind kindOf(int code) {
  auto in = [code](int low, int high) { return code >= low && code <= high; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
    return ValueKind::Real;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
      in(1060, 1070))
    return ValueKind::Int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return ValueKind::Int32;
  if (in(160, 169)) return ValueKind::Int64;
  if (in(290, 299)) return ValueKind::Bool;
  if (in(310, 319) || code == 1004) return ValueKind::Chunk;
  return ValueKind::Text;
}

class BinaryCursor {
 public:
  explicit BinaryCursor(std::string_view data) : data_(data), at_(kBinarySentinel.size()) {}

  bool done() const { return at_ >= data_.size(); }
  std::size_t offset() const { return at_; }

  std::uint64_t little(std::size_t width, std::string_view what) {
    need(width, what);
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k)
      value |= std::uint64_t{static_cast<unsigned char>(data_[at_ + k])} << (8 * k);
    at_ += width;
    return value;
  }

  std::string text() {
    const std::size_t end = data_.find('\0', at_);
    if (end == std::string_view::npos)
      throw ReadFailure(describe({true, at_}) + ": expected a text ended by a zero byte, the file ends first");
    std::string value(data_.substr(at_, end - at_));
    at_ = end + 1;
    return value;
  }

  std::string chunk() {
    const std::size_t length = little(1, "the length of a binary chunk");
    need(length, "the bytes of a binary chunk");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string value;
    for (std::size_t k = 0; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(data_[at_ + k]);
      value += kHex[byte >> 4];
      value += kHex[byte & 15];
    }
    at_ += length;
    return value;
  }

 private:
  void need(std::size_t width, std::string_view what) const {
    if (data_.size() - at_ < width)
      throw ReadFailure(describe({true, at_}) + ": expected " + std::string(what) +
                        ", the file ends first");
  }

  std::string_view data_;
  std::size_t at_;
};

std::string realText(double value) {
  std::array<char, 32> buffer{};
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return ec == std::errc{} ? std::string(buffer.data(), ptr) : std::string("0");
}

template <typename Signed, typename Unsigned>
std::string signedText(std::uint64_t bits) {
  return std::to_string(static_cast<Signed>(static_cast<Unsigned>(bits)));
}

// R12 writes one byte per code (255 announcing a 2-byte code); later versions two bytes. The
// first pair is code 0 "SECTION", so the byte after the sentinel's code byte tells them apart.
std::vector<GroupPair> readBinary(std::string_view data) {
  const bool twoByteCodes =
      data.size() > kBinarySentinel.size() + 1 && data[kBinarySentinel.size() + 1] == '\0';
  BinaryCursor cursor(data);
  std::vector<GroupPair> pairs;
  while (!cursor.done()) {
    const Place place{true, cursor.offset()};
    int code = 0;
    if (twoByteCodes) {
      code = static_cast<int>(static_cast<std::int16_t>(cursor.little(2, "a group code")));
    } else {
      const auto first = cursor.little(1, "a group code");
      code = first == kExtendedCodeMarker
                 ? static_cast<int>(static_cast<std::int16_t>(cursor.little(2, "a group code")))
                 : static_cast<int>(first);
    }
    if (code < 0 || code > kLongestCode)
      throw ReadFailure(describe(place) + ": expected a group code from 0 to 1071, found " +
                        std::to_string(code));
    std::string value;
    switch (kindOf(code)) {
      case ValueKind::Text: value = cursor.text(); break;
      case ValueKind::Real:
        value = realText(std::bit_cast<double>(cursor.little(8, "an 8-byte real")));
        break;
      case ValueKind::Int16:
        value = signedText<std::int16_t, std::uint16_t>(cursor.little(2, "a 2-byte integer"));
        break;
      case ValueKind::Int32:
        value = signedText<std::int32_t, std::uint32_t>(cursor.little(4, "a 4-byte integer"));
        break;
      case ValueKind::Int64:
        value = signedText<std::int64_t, std::uint64_t>(cursor.little(8, "an 8-byte integer"));
        break;
      case ValueKind::Bool: value = std::to_string(cursor.little(1, "a 1-byte flag")); break;
      case ValueKind::Chunk: value = cursor.chunk(); break;
    }
    pairs.push_back({code, std::move(value), place});
    if (code == 0 && pairs.back().value == "EOF") break;
  }
  return pairs;
}

}  // namespace

std::string describe(const Place& place) {
  return place.binary ? "byte " + std::to_string(place.at) : "line " + std::to_string(place.at);
}

std::vector<GroupPair> readGroupPairs(std::string_view bytes) {
  if (bytes.starts_with(kBinarySentinel)) return readBinary(bytes);
  return readAscii(bytes);
}

}  // namespace quilmar::prep
