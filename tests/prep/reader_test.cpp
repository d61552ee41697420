// Bytes to group-code pairs: line ends, padding, the marks before and after the data, binary
// layouts, and the messages for what cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "prep/drawing.h"
#include "prep/dxf_reader.h"
#include "prep/text_codes.h"

namespace quilmar::prep {
namespace {

// The name is there for the trace, as a failed check inside the loop would not tell which bytes
// were read.
struct Variant {
  const char* name;
  std::string bytes;
};

// Every variant holds the pairs (0, SECTION) (2, ENTITIES) (0, EOF).
TEST(DxfReader, ReadsEveryLineEndAndPadding) {
  const Variant variants[] = {
      {"CR LF, right-justified", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nEOF\r\n"},
      {"LF, left-justified", "0\nSECTION\n2\nENTITIES\n0\nEOF\n"},
      {"CR alone", "  0\rSECTION\r  2\rENTITIES\r  0\rEOF\r"},
      {"mixed ends", "0\r\nSECTION\n2\rENTITIES\r\n0\nEOF"},
      {"padded both sides, tabs", "\t0  \nSECTION\n   2\nENTITIES\n 0 \nEOF\n"},
      {"byte-order mark", "\xEF\xBB\xBF  0\nSECTION\n  2\nENTITIES\n  0\nEOF\n"},
      {"Ctrl-Z at the end", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nEOF\r\n\x1a"},
      {"blank lines at the end", "0\nSECTION\n2\nENTITIES\n0\nEOF\n\n\n  \n"},
      {"no line end at the end", "0\nSECTION\n2\nENTITIES\n0\nEOF"},
      {"lines after EOF", "0\nSECTION\n2\nENTITIES\n0\nEOF\ngarbage\n"},
      {"no EOF, blank lines", "0\nSECTION\n2\nENTITIES\n\n"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const std::vector<GroupPair> pairs = readGroupPairs(v.bytes);
    // Two and not three, because the variant without an EOF pair ends after ENTITIES. It must stop
    // the test, as the lines below index both pairs.
    ASSERT_GE(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].code, 0);
    EXPECT_EQ(trimmedText(pairs[0].value), "SECTION");
    EXPECT_EQ(pairs[1].code, 2);
    EXPECT_EQ(trimmedText(pairs[1].value), "ENTITIES");
    if (pairs.size() > 2) {
      EXPECT_EQ(trimmedText(pairs[2].value), "EOF");
    }
  }
}

// Gives the failure's message, or an empty text if the bytes could be read, so an expected message
// also fails when nothing was thrown. Exceptions of other types pass through to the test.
std::string failureOf(std::string_view bytes) {
  try {
    readGroupPairs(bytes);
  } catch (const ReadFailure& e) {
    return e.what();
  }
  return "";
}

TEST(DxfReader, SaysWhereAndWhatWasExpected) {
  EXPECT_EQ(failureOf("0\nSECTION\nLINE\n10\n"),
            "line 3: expected a group code (a whole number), found 'LINE'");
  EXPECT_EQ(failureOf("0\nSECTION\n2\nENTITIES\n0\nLINE\n10"),
            "line 7: the file ends after group code 10, before its value line");
  EXPECT_EQ(failureOf("  0\r\nSECTION\r\n1.5\r\nX\r\n"),
            "line 3: expected a group code (a whole number), found '1.5'");
}

TEST(DxfReader, NumbersThatAreNotNumbersNameTheirValueLine) {
  // Reading and building both succeed with "abc", because values stay text until a number is asked
  // for.
  const Drawing drawing = buildDrawing(readGroupPairs("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n"));
  try {
    drawing.entities.at(0).number(10);
    FAIL() << "no failure";
  } catch (const ReadFailure& e) {
    EXPECT_STREQ(e.what(), "line 8: expected a number for group code 10, found 'abc'");
  }
}

// A binary drawing: the sentinel, then pairs in the 1-byte (R12) or 2-byte code layout.
class BinaryDrawing {
 public:
  explicit BinaryDrawing(bool twoByteCodes) : twoByte_(twoByteCodes) {
    // The length is given because the sentinel ends in a zero byte, where a plain C string would
    // stop: 18 letters and blanks, CR LF, Ctrl-Z and the zero make 22.
    bytes_.assign("AutoCAD Binary DXF\r\n\x1a\0", 22);
  }
  // In the 1-byte layout, 255 is not a code but the mark for a 2-byte code behind it, so codes
  // from 255 up take three bytes: 1001 is FF E9 03. The 2-byte layout writes it as E9 03. Both put
  // the low byte first.
  BinaryDrawing& code(int c) {
    if (twoByte_) {
      bytes_ += static_cast<char>(c & 0xFF);
      bytes_ += static_cast<char>((c >> 8) & 0xFF);
    } else if (c < 255) {
      bytes_ += static_cast<char>(c);
    } else {
      bytes_ += '\xFF';
      bytes_ += static_cast<char>(c & 0xFF);
      bytes_ += static_cast<char>((c >> 8) & 0xFF);
    }
    return *this;
  }
  // The zero byte is the text's only end mark, so the value must not contain one.
  BinaryDrawing& text(int c, const std::string& value) {
    code(c);
    bytes_ += value;
    bytes_ += '\0';
    return *this;
  }
  // No length or type is written with the value. The reader has to know from the code that eight
  // bytes follow, so a test must pair each code with the fitting method.
  BinaryDrawing& real(int c, double value) {
    code(c);
    char raw[8];
    std::memcpy(raw, &value, 8);
    bytes_.append(raw, 8);
    return *this;
  }
  // Negative values go out in two's complement, low byte first: -3 is FFFD, written as FD FF.
  BinaryDrawing& int16(int c, std::int16_t value) {
    code(c);
    bytes_ += static_cast<char>(value & 0xFF);
    bytes_ += static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  bool twoByte_;
  std::string bytes_;
};

TEST(DxfReader, ReadsBothBinaryLayouts) {
  for (bool twoByte : {false, true}) {
    SCOPED_TRACE(twoByte ? "2-byte codes" : "1-byte codes");
    BinaryDrawing d(twoByte);
    // The codes 1001 and 1070 matter here: they are above 254, so the 1-byte layout has to use its
    // three-byte form for them.
    d.text(0, "SECTION").text(2, "ENTITIES").text(0, "LINE").text(8, "0").int16(62, -3);
    d.real(10, 1.5).real(20, -2.25).real(11, 30).real(21, 40).text(1001, "APP").int16(1070, 7);
    d.text(0, "ENDSEC").text(0, "EOF");
    const std::vector<GroupPair> pairs = readGroupPairs(d.bytes());
    ASSERT_EQ(pairs.size(), 13u);
    EXPECT_EQ(pairs[2].value, "LINE");
    // Binary values come back as text, as from an ASCII file, so the code behind the reader needs
    // no second path.
    EXPECT_EQ(pairs[4].value, "-3");
    EXPECT_EQ(pairs[5].value, "1.5");
    EXPECT_EQ(pairs[6].value, "-2.25");
    EXPECT_EQ(pairs[9].code, 1001);
    EXPECT_EQ(pairs[10].value, "7");
    EXPECT_TRUE(pairs[5].place.binary);
    // In a binary file the place is a byte offset, and the first code follows the 22 bytes of the
    // sentinel.
    EXPECT_EQ(pairs[0].place.at, 22u);
  }
}

TEST(DxfReader, TruncatedBinaryNamesTheByteOffset) {
  BinaryDrawing d(true);
  d.text(0, "SECTION").text(2, "ENTITIES").text(0, "LINE").real(10, 1.5);
  std::string cut = d.bytes();
  cut.resize(cut.size() - 3);
  // The pairs before take 10, 11 and 7 bytes after the sentinel, so code 10 is at byte 50 and its
  // value at 52. The message names the value's offset; five of its eight bytes are left.
  EXPECT_EQ(failureOf(cut), "byte 52: expected an 8-byte real, the file ends first");
  // Thirty bytes end after "SECTIO". The text starts at 24, behind the sentinel and a 2-byte code.
  EXPECT_EQ(failureOf(std::string(d.bytes().data(), 30)),
            "byte 24: expected a text ended by a zero byte, the file ends first");
}

TEST(TextCodes, CodePagesAndEscapesToCodePage437) {
  struct Case {
    const char* version;
    const char* page;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"AC1015", "ANSI_1252", "Caf\xE9 \x80", "Caf\x82 ?"},           // é; the euro sign has none
      {"AC1015", "ANSI_1251", "\xC4\xE0", "??"},                       // Cyrillic: none in 437
      {"AC1009", "DOS850", "\x82\xD5", "\x82?"},                       // é; dotless i has none
      {"AC1015", "ANSI_1250", "\xE8", "?"},                            // c with caron
      {"AC1027", "ANSI_1252", "Caf\xC3\xA9", "Caf\x82"},               // UTF-8 from AC1021 on
      {"AC1027", "ANSI_1252", "\xE9", "\x82"},                         // not UTF-8: the code page
      {"AC1015", "ANSI_1252", "\\U+00B0 \\U+2300 \\u+00e9", "\xF8 \xED \x82"},
      {"AC1015", "ANSI_936", "\xB0\xA1x", "?x"},                        // a double-byte character
      {"AC1009", "", "A\tB\x01", "A B"},                                // tab a blank, controls go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const TextEncoding encoding = encodingFor(c.version, c.page);
    // The bytes are decoded to Unicode first and then matched to code page 437, where a character
    // without a place there gives one question mark. The double-byte character thus gives one
    // mark, not two.
    EXPECT_EQ(toCp437(decodeText(c.bytes, encoding)), c.shown);
  }
}

TEST(TextCodes, PercentCodes) {
  const TextEncoding encoding = encodingFor("AC1009", "ANSI_1252");
  auto shown = [&](const std::string& bytes) {
    // The percent codes are expanded between decoding and conversion, since they can yield signs
    // such as the diameter that still need their place in code page 437.
    return toCp437(expandPercentCodes(decodeText(bytes, encoding)));
  };
  // The literals are split because a hexadecimal escape takes in all the digits after it: "\xED50"
  // would be read as one number. Of the three percent signs at the end, one is left.
  EXPECT_EQ(shown("%%c50 45%%d %%p0.1 100%%%"), "\xED" "50 45\xF8 \xF1" "0.1 100%");
  EXPECT_EQ(shown("%%uunder%%u %%oover"), "under over");
  // Three decimal digits name a character: 065 is A and 066 is B.
  EXPECT_EQ(shown("%%065%%66"), "AB");
  EXPECT_EQ(shown("50%"), "50%");
}

}  // namespace
}  // namespace quilmar::prep
