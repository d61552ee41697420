// The proxy graphics stream: records built byte by byte here, read back as the pen sees them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "prep/bit_stream.h"
#include "prep/drawing_text.h"
#include "prep/proxy_graphics.h"
#include "prep/recording_pen.h"

namespace quilmar::prep {
namespace {

using testing::RecordingPen;

constexpr double kClose = 1e-9;

// A stream under construction: records of a type and little-endian data, padded to four.
class StreamBuilder {
 public:
  // The data is copied into the builder, so a payload taken from a temporary Data in the same
  // statement is fine. No length is given here, because bytes() works it out. Returning the
  // builder lets one statement list the records in stream order.
  StreamBuilder& record(std::uint32_t type, const std::vector<unsigned char>& data) {
    records_.push_back({type, data});
    return *this;
  }
  // Lays out two header words, the total size and the record count, then each record as length,
  // type and data. A stream with a single record without data takes 8 + 8 = 16 bytes. It builds a
  // new vector per call and leaves the records alone, so a test can take the bytes again and
  // damage its copy.
  std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> out;
    // A placeholder that holds the first four bytes until the total is known. Without it, the size
    // written at the end would overwrite the record count.
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(records_.size()));
    for (const auto& [type, data] : records_) {
      // The length counts the record's own two header words as well as its data, so a record
      // without data says 8, not 0.
      put32(out, static_cast<std::uint32_t>(8 + data.size()));
      put32(out, type);
      out.insert(out.end(), data.begin(), data.end());
    }
    const auto size = static_cast<std::uint32_t>(out.size());
    // The total includes the eight header bytes and is written over the placeholder, low byte
    // first as in put32.
    for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] = static_cast<unsigned char>(size >> (8 * k));
    return out;
  }
  // Shifts the bytes out low first, so the result doesn't depend on the machine's byte order. It
  // is public and static because Data::whole writes its words with it too.
  static void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(v >> (8 * k)));
  }

 private:
  std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>> records_;
};

// The payload of one record, built field by field in the order the calls are made. Nothing in the
// bytes names a field, so leaving one out shifts those behind it.
struct Data {
  std::vector<unsigned char> bytes;
  Data& whole(std::uint32_t v) { StreamBuilder::put32(bytes, v); return *this; }
  // The bits of the double go out low byte first: 1.0 is 3FF0000000000000, so six zero bytes are
  // followed by F0 and 3F.
  Data& real(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
    return *this;
  }
  Data& vertex(double x, double y, double z = 0) { return real(x).real(y).real(z); }
  // The zero byte is added even when the text already fills a multiple of four: "%%c5" has four
  // bytes, becomes five, then eight. The padding counts the whole payload, which comes to the same
  // as padding the text alone as long as the fields before it are words and reals.
  Data& padded(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  // Each unit goes out low byte first, and the terminator is a two-byte zero. An empty text
  // therefore still takes four bytes, two for the terminator and two of padding.
  Data& paddedUtf16(const std::u16string& text) {
    for (char16_t unit : text) {
      bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
      bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
};

// The type words given to record(). Three of these kinds leave no shape of their own: the fill
// switch and the two matrix records change how later records are drawn.
constexpr std::uint32_t kCircle = 2, kArc = 4, kArcThroughPoints = 5, kPolyline = 6,
                        kPolygon = 7, kShell = 9, kText = 10, kFill = 20, kPushMatrix = 29,
                        kPopMatrix = 31, kRay = 13, kLightPolyline = 33, kUnicodeText2 = 38;

// Draws with a default TextEncoding. The shapes are collected in the caller's pen, while the
// returned value tells how the reading went, so tests look at both.
ProxyDrawing drawn(const StreamBuilder& stream, RecordingPen& pen) {
  return drawProxyGraphics(stream.bytes(), TextEncoding{}, pen);
}

// Both coordinates are checked even if the first is off. A failure is reported at these lines and
// not at the caller's, so the values have to tell which point it was.
void expectAt(Vec2 p, double x, double y) {
  EXPECT_NEAR(p.x, x, kClose);
  EXPECT_NEAR(p.y, y, kClose);
}

TEST(ProxyGraphics, PolylinesPolygonsAndTheFillSwitch) {
  StreamBuilder stream;
  stream.record(kPolyline, Data().whole(3).vertex(0, 0).vertex(1, 0).vertex(1, 1).bytes)
      .record(kPolygon, Data().whole(3).vertex(5, 5).vertex(6, 5).vertex(6, 6).bytes)
      .record(kFill, Data().whole(1).bytes)
      .record(kPolygon, Data().whole(3).vertex(9, 9).vertex(8, 9).vertex(8, 8).bytes)
      .record(kFill, Data().whole(0).bytes)
      .record(kPolyline, Data().whole(1).vertex(4, 4).bytes);
  RecordingPen pen;
  const ProxyDrawing result = drawn(stream, pen);
  // Six records, but the two fill switches are not counted: the polyline, two polygons and the
  // single point make four.
  EXPECT_EQ(result.drawn, 4u);
  EXPECT_FALSE(result.cutShort);
  ASSERT_EQ(pen.polylines.size(), 2u);
  EXPECT_FALSE(pen.polylines[0].closed);
  EXPECT_TRUE(pen.polylines[1].closed);
  expectAt(pen.polylines[0].points[2], 1, 1);
  // Just the polygon between fill 1 and fill 0 is filled. The one before the switch came out as a
  // closed polyline, and the filled one adds no outline to pen.polylines.
  ASSERT_EQ(pen.fills.size(), 1u);
  ASSERT_EQ(pen.fills[0].size(), 1u);
  expectAt(pen.fills[0][0][0], 9, 9);
  ASSERT_EQ(pen.points.size(), 1u);  // a one-point polyline is a point
  expectAt(pen.points[0], 4, 4);
}

TEST(ProxyGraphics, CirclesAndArcsFollowTheirNormal) {
  StreamBuilder stream;
  // A circle seen from below: its axes mirror x.
  stream.record(kCircle, Data().vertex(10, 0).real(2).vertex(0, 0, -1).bytes)
      // A quarter from the start direction (0,1) counter-clockwise about +z.
      .record(kArc, Data().vertex(0, 0).real(3).vertex(0, 0, 1).vertex(0, 1).real(kPi / 2).whole(0).bytes)
      // The same sweep turned back: from (1,0) clockwise to (0,-1).
      .record(kArc, Data().vertex(0, 0).real(1).vertex(0, 0, 1).vertex(1, 0).real(-kPi / 2).whole(0).bytes)
      // Through (1,0), (0,1), (-1,0): the upper half circle, whichever way it is given.
      .record(kArcThroughPoints, Data().vertex(-1, 0).vertex(0, 1).vertex(1, 0).whole(0).bytes);
  RecordingPen pen;
  drawn(stream, pen);
  ASSERT_EQ(pen.conics.size(), 4u);
  const Conic& circle = pen.conics[0];
  expectAt(circle.centre, 10, 0);
  EXPECT_NEAR(length(circle.u), 2, kClose);
  // A negative cross product means that v lies clockwise from u, which is the mirroring. The
  // direction of u itself is left open; its length must be the radius.
  EXPECT_LT(cross(circle.u, circle.v), 0);
  // The start direction (0,1) times the radius 3 gives (0,3), and a quarter turn counter-clockwise
  // ends at (-3,0).
  expectAt(pen.conics[1].at(pen.conics[1].t0), 0, 3);
  expectAt(pen.conics[1].at(pen.conics[1].t1), -3, 0);
  const Conic& back = pen.conics[2];
  // The negative sweep comes back with its ends exchanged: t0 is at (0,-1), where the record's
  // sweep ends, and t1 at (1,0), where it starts. The parameter thus still runs counter-clockwise.
  expectAt(back.at(back.t0), 0, -1);
  expectAt(back.at(back.t1), 1, 0);
  const Conic& upper = pen.conics[3];
  // The points are given clockwise, from (-1,0) over the top to (1,0), yet the sweep must be plus
  // pi. The ends alone fit the lower half circle too, so the middle of the range is checked as
  // well.
  EXPECT_NEAR(upper.t1 - upper.t0, kPi, kClose);
  expectAt(upper.at((upper.t0 + upper.t1) / 2), 0, 1);
}

TEST(ProxyGraphics, TextsInTheDrawingsCodePageAndInUnicode) {
  Data unicode;
  // The direction (0,1) is what gives the 90 degrees below. The last three texts are empty but
  // have to be there, each with its terminator and padding.
  unicode.vertex(1, 2).vertex(0, 0, 1).vertex(0, 1).paddedUtf16(u"\u00c5B")
      .whole(0xFFFFFFFF).whole(0).real(2.5).real(0.8).real(0).real(1)
      .whole(1).whole(0).whole(0).whole(0).whole(0)
      .whole(0).whole(0).whole(0).whole(0).paddedUtf16(u"").paddedUtf16(u"").paddedUtf16(u"");
  StreamBuilder stream;
  stream.record(kText, Data().vertex(5, 6).vertex(0, 0, 1).vertex(1, 1).real(3).real(1).real(0)
                           .padded("%%c5").bytes)
      .record(kUnicodeText2, unicode.bytes);
  RecordingPen pen;
  drawn(stream, pen);
  ASSERT_EQ(pen.texts.size(), 2u);
  EXPECT_EQ(pen.texts[0].text, U"\u23005");
  EXPECT_NEAR(pen.texts[0].height, 3, kClose);
  // The direction (1,1) is not of unit length; just its angle counts.
  EXPECT_NEAR(pen.texts[0].rotationDegrees, 45, kClose);
  expectAt(pen.texts[0].insertion, 5, 6);
  EXPECT_EQ(pen.texts[1].text, U"\u00c5B");
  EXPECT_NEAR(pen.texts[1].rotationDegrees, 90, kClose);
  EXPECT_NEAR(pen.texts[1].widthFactor, 0.8, kClose);
  EXPECT_TRUE(pen.texts[1].backwards);
}

// Sixteen reals row by row, with the shift in the last column. The scale applies to x and y, and z
// keeps 1.
Data matrix(double dx, double dy, double scale) {
  Data d;
  const double m[16] = {scale, 0, 0, dx, 0, scale, 0, dy, 0, 0, 1, 0, 0, 0, 0, 1};
  for (double v : m) d.real(v);
  return d;
}

TEST(ProxyGraphics, PushedMatricesComposeAndPop) {
  StreamBuilder stream;
  stream.record(kPushMatrix, matrix(10, 20, 1).bytes)
      .record(kPushMatrix, matrix(0, 0, 2).bytes)
      .record(kPolyline, Data().whole(2).vertex(1, 1).vertex(2, 1).bytes)
      .record(kPopMatrix, {})
      .record(kPolyline, Data().whole(2).vertex(1, 1).vertex(2, 1).bytes)
      .record(kPopMatrix, {})
      .record(kPopMatrix, {})  // one too many: ignored
      .record(kPolyline, Data().whole(2).vertex(1, 1).vertex(2, 1).bytes);
  RecordingPen pen;
  drawn(stream, pen);
  ASSERT_EQ(pen.polylines.size(), 3u);
  // The matrix pushed last acts first: (2,1) is doubled to (4,2), then shifted by (10,20) to
  // (14,22). The other order would give (24,42).
  expectAt(pen.polylines[0].points[1], 14, 22);
  // After one pop the shift alone is left: (2,1) becomes (12,21).
  expectAt(pen.polylines[1].points[1], 12, 21);
  expectAt(pen.polylines[2].points[1], 2, 1);
}

TEST(ProxyGraphics, ShellEdgesOnceAndOutOfRangeIndicesLeftOut) {
  // Two triangles sharing the edge 1-2; the face list holds the count before each face.
  Data shell;
  shell.whole(4).vertex(0, 0).vertex(1, 0).vertex(0, 1).vertex(1, 1)
      .whole(9).whole(3).whole(0).whole(1).whole(2).whole(3).whole(1).whole(3).whole(2)
      .whole(1).whole(7);  // a face with one index, beyond the vertices
  StreamBuilder stream;
  stream.record(kShell, shell.bytes);
  RecordingPen pen;
  drawn(stream, pen);
  // Each triangle has three edges, six in all. The first runs from 1 to 2 and the second from 2 to
  // 1, so an edge must count as the same in both directions to leave five.
  EXPECT_EQ(pen.lines.size(), 5u);
}

TEST(ProxyGraphics, CutShortRecordsAndKindsNotDrawn) {
  StreamBuilder stream;
  stream.record(kPolyline, Data().whole(2).vertex(0, 0).vertex(1, 0).bytes)
      .record(kRay, Data().vertex(0, 0).vertex(1, 1).bytes)
      .record(kPolyline, Data().whole(1000000).vertex(0, 0).bytes);  // its count runs past its data
  RecordingPen pen;
  const ProxyDrawing result = drawn(stream, pen);
  // The record with the impossible count is neither drawn nor skipped; it shows in cutShort alone.
  // The ray is a whole record of a kind that isn't drawn, so it counts as skipped.
  EXPECT_EQ(result.drawn, 1u);
  EXPECT_EQ(result.skipped, 1u);
  EXPECT_TRUE(result.cutShort);

  std::vector<unsigned char> truncated = stream.bytes();
  // The last record is 36 bytes long, so the cut stays inside it and the first polyline must still
  // arrive. The size word keeps the old total of 160, with 150 bytes left.
  truncated.resize(truncated.size() - 10);
  RecordingPen second;
  EXPECT_TRUE(drawProxyGraphics(truncated, TextEncoding{}, second).cutShort);
  EXPECT_EQ(second.polylines.size(), 1u);
}

// Bits from the high bit of each byte down, as a DWG object's data holds them.
class BitWriter {
 public:
  // Writes the low count bits of value, highest first. A new zero byte is begun when the last one
  // is full, so unused bits at the end stay zero. On an empty writer, bits(1, 2) gives the byte
  // 0x40.
  BitWriter& bits(std::uint64_t value, int count) {
    for (int k = count - 1; k >= 0; --k) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> k) & 1) bytes_.back() = static_cast<unsigned char>(bytes_.back() | (0x80 >> (used_ % 8)));
      ++used_;
    }
    return *this;
  }
  // Whole bytes go low byte first, though the bits inside each run from the high one down. They
  // start at the current bit, without aligning to a byte.
  BitWriter& raw(std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) bits((value >> (8 * k)) & 0xFF, 8);
    return *this;
  }
  BitWriter& rawDouble(double v) { return raw(std::bit_cast<std::uint64_t>(v), 8); }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
  // Counts bits, not bytes; its remainder by eight is the place in the last byte.
  int used_ = 0;
};

TEST(BitStream, CompressedCodesAndDefaults) {
  const double fallback = 1234.5678;
  const auto given = std::bit_cast<std::uint64_t>(fallback);
  // Keeps the high four bytes of the default and replaces the low four, which is what code 1 must
  // give.
  const double lowReplaced = std::bit_cast<double>((given & ~0xFFFFFFFFULL) | 0x11223344ULL);
  // Keeps just the top two bytes. The stream holds the two middle bytes first and the low four
  // after them, hence the shift of 0xAABB by 32.
  const double middleReplaced =
      std::bit_cast<double>((given & ~0xFFFFFFFFFFFFULL) | 0xAABBULL << 32 | 0x11223344ULL);
  BitWriter w;
  w.bits(0, 2).raw(0xFFFE, 2)   // short: -2
      .bits(1, 2).bits(200, 8)  // short: a byte
      .bits(3, 2)               // short: 256
      .bits(2, 2)               // long: 0
      .bits(1, 2)               // double: 1.0
      .bits(0, 2).rawDouble(-7.25)
      .bits(0, 2)               // the default
      .bits(1, 2).raw(0x11223344, 4)
      .bits(2, 2).raw(0xAABB, 2).raw(0x11223344, 4)
      .bits(3, 2).rawDouble(3.5);
  // The stream carries no types, so the reads below must follow the writes one for one; a wrong
  // call would misread the rest.
  BitStream in(w.bytes());
  EXPECT_EQ(in.bitShort(), -2);
  // The byte form has no sign: 200 stays 200 and does not become -56, whereas the 16-bit form
  // above gives -2.
  EXPECT_EQ(in.bitShort(), 200);
  EXPECT_EQ(in.bitShort(), 256);
  EXPECT_EQ(in.bitLong(), 0);
  EXPECT_EQ(in.bitDouble(), 1.0);
  EXPECT_EQ(in.bitDouble(), -7.25);
  EXPECT_EQ(in.bitDoubleWithDefault(fallback), fallback);
  EXPECT_EQ(in.bitDoubleWithDefault(fallback), lowReplaced);
  EXPECT_EQ(in.bitDoubleWithDefault(fallback), middleReplaced);
  EXPECT_EQ(in.bitDoubleWithDefault(fallback), 3.5);
  EXPECT_FALSE(in.cutShort());
  // The values take 252 bits in 32 bytes, so four padding bits are left. Sixteen bits run past
  // them; a read of four would still fit.
  in.bits(16);
  EXPECT_TRUE(in.cutShort());
}

TEST(ProxyGraphics, LightPolylineWithABulgeAndTheDefaultCodedVertices) {
  // Flags 16 + 512 (bulges, closed); three vertices (0,0), (10,0) (y as the default), (10,5);
  // the first segment a half circle (bulge 1).
  BitWriter w;
  // Code 0 before a coordinate repeats the one from the vertex before: y stays 0 at the second
  // vertex and x stays 10 at the third. The first vertex has nothing to repeat, so its two reals
  // come without codes.
  w.bits(0, 2).raw(16 + 512, 2)  // a short given whole: the flags pass a byte
      .bits(1, 2).bits(3, 8)     // count
      .bits(1, 2).bits(1, 8)     // bulges
      .rawDouble(0).rawDouble(0)
      .bits(3, 2).rawDouble(10).bits(0, 2)
      .bits(0, 2).bits(3, 2).rawDouble(5)
      .bits(1, 2);  // the bulge: 1.0
  Data record;
  // The byte count covers the bit data alone, 38 bytes here, without this word or the two zeros
  // that pad the payload from 42 to 44.
  record.whole(static_cast<std::uint32_t>(w.bytes().size()));
  record.bytes.insert(record.bytes.end(), w.bytes().begin(), w.bytes().end());
  while (record.bytes.size() % 4 != 0) record.bytes.push_back(0);
  StreamBuilder stream;
  stream.record(kLightPolyline, record.bytes);
  RecordingPen pen;
  const ProxyDrawing result = drawn(stream, pen);
  // One record counts once, though it reaches the pen as an arc and a polyline.
  EXPECT_EQ(result.drawn, 1u);
  // Just one bulge is given for three segments, so the other two are straight. Bulge 1 puts the
  // centre midway between (0,0) and (10,0).
  ASSERT_EQ(pen.conics.size(), 1u);
  expectAt(pen.conics[0].centre, 5, 0);
  ASSERT_EQ(pen.polylines.size(), 1u);  // (10,0) to (10,5) and back to the start
  ASSERT_EQ(pen.polylines[0].points.size(), 3u);
  expectAt(pen.polylines[0].points[1], 10, 5);
  expectAt(pen.polylines[0].points[2], 0, 0);
}

TEST(ProxyGraphics, TheStreamFromItsChunksUpToItsByteCount) {
  const Drawing drawing = buildDrawing(readGroupPairs(testing::drawingWith(
      {{0, "ACAD_PROXY_ENTITY"}, {90, "498"}, {92, "5"}, {310, "0102"}, {310, "030405FFFF"},
       {93, "16"}, {310, "AABB"},
       {0, "ACAD_PROXY_ENTITY"}, {92, "2"}, {310, "0G"},
       {0, "ACAD_PROXY_ENTITY"}, {92, "0"}, {93, "8"}})));
  // The two chunks hold seven bytes and the count under 92 says five, so both FF bytes are
  // dropped. The chunk after 93 belongs to another count and must not be added.
  EXPECT_EQ(proxyGraphicsOf(drawing.entities[0]),
            (std::vector<unsigned char>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(proxyGraphicsOf(drawing.entities[1]).empty());  // not hexadecimal
  // A count of zero with no chunk behind it gives an empty stream, not a failure.
  EXPECT_TRUE(proxyGraphicsOf(drawing.entities[2]).empty());
}

TEST(ProxyGraphics, AnUnknownEntityIsDrawnByItsGraphics) {
  StreamBuilder stream;
  stream.record(kPolyline, Data().whole(2).vertex(0, 0).vertex(7, 0).bytes);
  std::string hex;
  for (unsigned char byte : stream.bytes()) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  // The count under 92 is in bytes, half the number of hexadecimal digits: 68 bytes for 136 digits
  // here.
  const auto shapes = testing::shapesOf(testing::drawingWith(
      {{0, "TCH_WALL"}, {100, "AcDbEntity"}, {92, std::to_string(hex.size() / 2)}, {310, hex}}));
  ASSERT_EQ(shapes.size(), 1u);
  // A polyline of two points ends up as a LineShape. get_if gives null for another kind of shape,
  // so the check below must come before the pointer is used.
  const auto* line = std::get_if<LineShape>(&shapes[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->to.x.value, 7, kClose);
}

}  // namespace
}  // namespace quilmar::prep
