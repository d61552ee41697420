/*
 * Splits the bytes of a DXF drawing into pairs of a group code and a value, one pair at a time.
 * The reader's constructor settles whether the bytes are binary or ASCII, and next then sends each
 * call to nextBinary, which works through a short-lived BinaryCursor, or to nextAscii, which takes
 * two lines. Position, line number and the data view, which shrinks at a Ctrl-Z, live in the
 * reader and carry over from call to call. Input that fits neither form ends in a ReadFailure
 * naming the place.
 */
#include "prep/dxf_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quilmar::prep {
namespace {

// The length is given because the text ends in a zero byte, which a plain C string would drop.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
constexpr std::string_view kByteOrderMark{"\xEF\xBB\xBF"};
constexpr char kCtrlZ = '\x1a';

// Counting the trailing zero bits of a loaded word finds the first byte of the text only where the
// lowest byte is the first in memory.
static_assert(std::endian::native == std::endian::little, "lines are scanned a word at a time");
constexpr std::uint64_t kEveryByte = 0x0101'0101'0101'0101;
constexpr std::uint64_t kEveryHighBit = 0x8080'8080'8080'8080;

// The bytes that stop a line are all below this: LF, CR and Ctrl-Z (10, 13, 26).
constexpr unsigned char kAboveEveryStop = kCtrlZ + 1;

// The high bit of each byte of `word` below kAboveEveryStop; the lowest one set is exact (a false
// one can only stand above a true one). A tab or other control byte is marked too: the byte
// loop after it decides.
constexpr std::uint64_t lowBytesIn(std::uint64_t word) {
  // Subtracting 27 sets the high bit of a small byte: 10 gives 0xEF and is marked, 'A' (65) gives
  // 38 and is not. Masking with ~word drops bytes from 128 up, so 0xC3, which gives 0xA8, is left
  // unmarked.
  return (word - kEveryByte * kAboveEveryStop) & ~word & kEveryHighBit;
}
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

constexpr std::size_t kMostCodeDigits = 4;  // codes run to 9999

bool parseCode(std::string_view line, int& code) {
  line = trimmed(line);
  if (line.empty()) return false;
  // Up to four digits cannot pass 9999, so this case needs no range check. Signs and longer runs
  // such as 00010 go on to from_chars, which must use up the whole line.
  if (line.size() <= kMostCodeDigits &&
      std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    code = 0;
    for (char c : line) code = code * 10 + (c - '0');
    return true;
  }
  const char* end = line.data() + line.size();
  auto [ptr, ec] = std::from_chars(line.data(), end, code);
  return ec == std::errc{} && ptr == end && code >= -9999 && code <= 9999;
}

// Up to a Ctrl-Z, which ends the data.
bool onlyBlanksIn(std::string_view text) {
  for (char c : text) {
    if (c == kCtrlZ) return true;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

enum class ValueKind { Text, Real, Int16, Int32, Int64, Bool, Chunk };

// In the binary form nothing but the code tells how many bytes a value takes, so a range put under
// the wrong kind would throw off the reading of each pair after it. Codes in none of the ranges,
// such as 100, are texts.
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

// Reads values from a position that must lie within the data. It moves a position of its own,
// which nextBinary copies back only once the pair is complete.
class BinaryCursor {
 public:
  BinaryCursor(std::string_view data, std::size_t at) : data_(data), at_(at) {}

  bool done() const { return at_ >= data_.size(); }
  std::size_t offset() const { return at_; }

  std::uint64_t little(std::size_t width, std::string_view what) {
    need(width, what);
    // The lowest byte comes first: 0x2C 0x01 gives 44 + 256 = 300.
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k)
      value |= std::uint64_t{static_cast<unsigned char>(data_[at_ + k])} << (8 * k);
    at_ += width;
    return value;
  }

  void text(std::string& value) {
    const std::size_t end = data_.find('\0', at_);
    if (end == std::string_view::npos)
      throw ReadFailure(describe({true, at_}) + ": expected a text ended by a zero byte, the file ends first");
    value.assign(data_.substr(at_, end - at_));
    at_ = end + 1;
  }

  void chunk(std::string& value) {
    const std::size_t length = little(1, "the length of a binary chunk");
    need(length, "the bytes of a binary chunk");
    static constexpr char kHex[] = "0123456789ABCDEF";
    value.clear();
    for (std::size_t k = 0; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(data_[at_ + k]);
      value += kHex[byte >> 4];
      value += kHex[byte & 15];
    }
    at_ += length;
  }

 private:
  void need(std::size_t width, std::string_view what) const {
    // Comparing with what is left, instead of adding to at_, cannot overflow, as at_ does not pass
    // the size.
    if (data_.size() - at_ < width)
      throw ReadFailure(describe({true, at_}) + ": expected " + std::string(what) +
                        ", the file ends first");
  }

  std::string_view data_;
  std::size_t at_;
};

// False when the value has no text of its own (then "0").
bool realText(double value, std::string& text) {
  std::array<char, 32> buffer{};
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec == std::errc{}) text.assign(buffer.data(), ptr);
  else text.assign("0");
  return ec == std::errc{};
}

template <typename Signed, typename Unsigned>
void signedText(std::uint64_t bits, std::string& text) {
  std::array<char, 24> buffer{};
  // Narrowing first and then changing the sign keeps negatives: 0xFFFF as 16 bits becomes -1, not
  // 65535.
  const auto value = static_cast<Signed>(static_cast<Unsigned>(bits));
  text.assign(buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr);
}

}  // namespace

std::string describe(const Place& place) {
  return place.binary ? "byte " + std::to_string(place.at) : "line " + std::to_string(place.at);
}

// R12 writes one byte per code (255 announcing a 2-byte code); later versions two bytes. The
// first pair is code 0 "SECTION", so the byte after the sentinel's code byte tells them apart.
PairReader::PairReader(std::string_view bytes) : data_(bytes) {
  binary_ = bytes.starts_with(kBinarySentinel);
  if (binary_) {
    at_ = kBinarySentinel.size();
    twoByteCodes_ = bytes.size() > kBinarySentinel.size() + 1 && bytes[kBinarySentinel.size() + 1] == '\0';
    return;
  }
  if (data_.starts_with(kByteOrderMark)) {
    data_.remove_prefix(kByteOrderMark.size());
    // Counted apart, so that offset() still speaks of the bytes as they were given.
    skipped_ = kByteOrderMark.size();
  }
}

// The view still begins at the start of the whole input and skipped_ stays 0, so offsets from an
// earlier reader, which count a byte-order mark, fit unchanged. Line numbers go on from the read
// point for the messages.
PairReader::PairReader(std::string_view bytes, const PairLayout& layout, const PairStretch& stretch)
    : data_(bytes.substr(0, stretch.end)), at_(stretch.from.offset),
      lineNumber_(stretch.from.lineNumber), binary_(layout.binary),
      twoByteCodes_(layout.twoByteCodes) {}

bool PairReader::next(GroupPair& pair) {
  if (ended_) return false;
  // The EOF pair itself is still handed out; the call after it returns false. ASCII values keep
  // their padding, hence the trim.
  const bool more = binary_ ? nextBinary(pair) : nextAscii(pair);
  if (!more) ended_ = true;
  else if (pair.code == 0 && (binary_ ? pair.value == "EOF" : trimmed(pair.value) == "EOF"))
    ended_ = endedAtEof_ = true;
  return more;
}

// Lines end at LF, CR LF or CR alone; a mixture is fine.
bool PairReader::nextLine(std::string_view& line) {
  if (at_ >= data_.size()) return false;
  std::size_t end = at_;
  // Skips eight bytes at a time while none of them is low. The copy through memcpy allows reading
  // from any address.
  for (std::uint64_t word = 0; data_.size() - end >= sizeof word; end += sizeof word) {
    std::memcpy(&word, data_.data() + end, sizeof word);
    if (const std::uint64_t low = lowBytesIn(word); low != 0) {
      // The mark is the top bit of its byte: bit 23 for the third byte, and 23 / 8 = 2.
      end += static_cast<std::size_t>(std::countr_zero(low)) / 8;
      break;
    }
  }
  // Finishes a tail shorter than a word and steps over marked bytes that end no line, such as a
  // tab.
  while (end < data_.size() && data_[end] != '\n' && data_[end] != '\r' && data_[end] != kCtrlZ)
    ++end;
  if (end < data_.size() && data_[end] == kCtrlZ) {
    data_ = data_.substr(0, end);  // the data end there
    if (at_ >= data_.size()) return false;
  }
  ++lineNumber_;
  if (end == data_.size()) {
    line = data_.substr(at_);
    at_ = data_.size();
    return true;
  }
  line = data_.substr(at_, end - at_);
  at_ = end + 1;
  if (data_[end] == '\r' && at_ < data_.size() && data_[at_] == '\n') ++at_;
  return true;
}

bool PairReader::nextAscii(GroupPair& pair) {
  const std::size_t startOfLine = at_;
  std::string_view line;
  if (!nextLine(line)) return false;
  const Place place{false, lineNumber_};
  int code = 0;
  // A code line that cannot be read is the regular end of the data when nothing but blanks
  // follows, and an error otherwise.
  if (!parseCode(line, code)) {
    if (onlyBlanksIn(data_.substr(startOfLine))) {
      while (nextLine(line)) {
      }  // counted, so that the end names the last line
      return false;
    }
    throw ReadFailure(describe(place) + ": expected a group code (a whole number), found '" +
                      shown(line) + "'");
  }
  std::string_view value;
  if (!nextLine(value))
    throw ReadFailure(describe(place) + ": the file ends after group code " +
                      std::to_string(code) + ", before its value line");
  pair.code = code;
  pair.value.assign(value);
  pair.place = place;
  pair.numberKnown = false;
  return true;
}

bool PairReader::nextBinary(GroupPair& pair) {
  if (at_ >= data_.size()) return false;
  BinaryCursor cursor(data_, at_);
  const Place place{true, cursor.offset()};
  int code = 0;
  if (twoByteCodes_) {
    code = static_cast<int>(static_cast<std::int16_t>(cursor.little(2, "a group code")));
  } else {
    const auto first = cursor.little(1, "a group code");
    // The bytes FF 2F 04 give 0x042F = 1071.
    code = first == kExtendedCodeMarker
               ? static_cast<int>(static_cast<std::int16_t>(cursor.little(2, "a group code")))
               : static_cast<int>(first);
  }
  if (code < 0 || code > kLongestCode)
    throw ReadFailure(describe(place) + ": expected a group code from 0 to 1071, found " +
                      std::to_string(code));
  std::string& value = pair.value;
  pair.numberKnown = false;
  switch (kindOf(code)) {
    case ValueKind::Text: cursor.text(value); break;
    case ValueKind::Real: {
      const double real = std::bit_cast<double>(cursor.little(8, "an 8-byte real"));
      // The shortest text reads back as the same double, so it need not be read again.
      pair.number = real;
      // An infinity or not-a-number keeps numberKnown false, so its number is not marked as
      // already read.
      pair.numberKnown = realText(real, value) && std::isfinite(real);
      break;
    }
    case ValueKind::Int16:
      signedText<std::int16_t, std::uint16_t>(cursor.little(2, "a 2-byte integer"), value);
      break;
    case ValueKind::Int32:
      signedText<std::int32_t, std::uint32_t>(cursor.little(4, "a 4-byte integer"), value);
      break;
    case ValueKind::Int64:
      signedText<std::int64_t, std::uint64_t>(cursor.little(8, "an 8-byte integer"), value);
      break;
    // Unsigned on both sides, so 255 stays 255.
    case ValueKind::Bool: signedText<std::uint8_t, std::uint8_t>(cursor.little(1, "a 1-byte flag"), value); break;
    case ValueKind::Chunk: cursor.chunk(value); break;
  }
  pair.code = code;
  pair.place = place;
  at_ = cursor.offset();
  return true;
}

std::vector<GroupPair> readGroupPairs(std::string_view bytes) {
  PairReader reader(bytes);
  std::vector<GroupPair> pairs;
  GroupPair pair;
  while (reader.next(pair)) pairs.push_back(pair);
  return pairs;
}

}  // namespace quilmar::prep
