/*
 * Decodes the hexadecimal chunks of an entity into bytes and replays them, record by record, on a
 * Pen. The drawer walks the stream by each record's declared size and hands the data to one method
 * chosen by type, so a record that is unknown or only partly read does not shift the next. Two
 * things carry over from record to record, the fill switch and the matrix stack, so records must
 * run in stream order. Points go through the top matrix on their way to the pen, and the result
 * counts records, not strokes.
 */
#include "prep/proxy_graphics.h"

#include "prep/bit_stream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace quilmar::prep {
namespace {

// The stream's head: its size in bytes and its number of records, four bytes each.
constexpr std::size_t kStreamHead = 8;
// A record's size counts these eight bytes too: a size of 8 is a record without data.
constexpr std::size_t kRecordHead = 8;
constexpr std::size_t kAlignment = 4;
// Three reals of eight bytes; z is stored even where only x and y are used.
constexpr std::size_t kVertexBytes = 24;

enum RecordType : std::uint32_t {
  kCircle = 2,
  kCircleThroughPoints = 3,
  kArc = 4,
  kArcThroughPoints = 5,
  kPolyline = 6,
  kPolygon = 7,
  kMesh = 8,
  kShell = 9,
  kText = 10,
  kText2 = 11,
  kConstructionLine = 12,
  kRay = 13,
  kFillSwitch = 20,
  kPushMatrix = 29,
  kPushMatrixRelative = 30,
  kPopMatrix = 31,
  kPolylineWithNormal = 32,
  kLightPolyline = 33,
  kUnicodeText = 36,
  kUnicodeText2 = 38,
};

// The flags of a light polyline's data: which values it holds.
constexpr int kHasExtrusion = 1;
constexpr int kHasThickness = 2;
constexpr int kHasConstantWidth = 4;
constexpr int kHasElevation = 8;
constexpr int kHasBulges = 16;
constexpr int kHasWidths = 32;
// Tells how the vertices join; unlike the flags above, no value in the data belongs to it.
constexpr int kClosedPolyline = 512;
constexpr int kHasVertexIds = 1024;

// An arc record closes its ends to the centre (a sector) or to each other (a chord).
constexpr std::int32_t kArcSector = 1;
constexpr std::int32_t kArcChord = 2;

// Gives -1 for any other character, on which proxyGraphicsOf gives up the whole stream.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one record's data; a read past its end marks the record cut short and gives zeros.
class RecordReader {
 public:
  explicit RecordReader(std::span<const unsigned char> data) : data_(data) {}

  // Once set it stays set, so a method can read all its fields and ask once before it draws.
  bool cutShort() const { return cutShort_; }
  std::size_t left() const { return data_.size() - at_; }

  std::uint32_t whole() { return static_cast<std::uint32_t>(little(4)); }
  std::int32_t signedWhole() { return static_cast<std::int32_t>(whole()); }
  // Any bit pattern comes through, NaN and infinity included, which is why callers write tests
  // such as !(radius > 0).
  double real() { return std::bit_cast<double>(little(8)); }
  Vec3 vertex() {
    const double x = real();
    const double y = real();
    return {x, y, real()};
  }
  Vec2 flat() {
    const Vec3 v = vertex();
    return {v.x, v.y};
  }

  // Takes the bytes up to a zero byte, then steps over it and its padding: two characters and
  // their zero end at offset 3, and the next field starts at 4.
  std::string paddedBytes() {
    std::string bytes;
    while (at_ < data_.size() && data_[at_] != 0) bytes += static_cast<char>(data_[at_++]);
    endPadded(1);
    return bytes;
  }

  std::u32string paddedUtf16() {
    std::u32string text;
    char32_t pendingHigh = 0;
    while (left() >= 2) {
      const auto unit = static_cast<char32_t>(data_[at_] | (data_[at_ + 1] << 8));
      if (unit == 0) break;
      at_ += 2;
      if (unit >= 0xD800 && unit < 0xDC00) {
        pendingHigh = unit;
        continue;
      }
      // The two halves of a pair give one character: D83D and DE00 make 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. A high half followed by an ordinary unit is dropped.
      if (unit >= 0xDC00 && unit < 0xE000 && pendingHigh != 0)
        text += 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00);
      else
        text += unit;
      pendingHigh = 0;
    }
    endPadded(2);
    return text;
  }

  // The next `count` bytes as they stand.
  std::span<const unsigned char> take(std::size_t count) {
    if (count > left()) {
      cutShort_ = true;
      count = left();
    }
    const auto bytes = data_.subspan(at_, count);
    at_ += count;
    return bytes;
  }

  // Whether `count` items of `size` bytes can still follow.
  bool holds(std::uint64_t count, std::size_t size) {
    // Dividing what is left, instead of multiplying the count, keeps a huge count from overflowing
    // the test.
    if (count <= left() / size) return true;
    cutShort_ = true;
    return false;
  }

 private:
  std::uint64_t little(std::size_t width) {
    // A short read also moves to the end, so the fields after it give zeros too instead of picking
    // up the leftover bytes.
    if (left() < width) {
      cutShort_ = true;
      at_ = data_.size();
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k) value |= std::uint64_t{data_[at_ + k]} << (8 * k);
    at_ += width;
    return value;
  }

  void endPadded(std::size_t terminator) {
    if (left() < terminator) {
      cutShort_ = true;
      at_ = data_.size();
      return;
    }
    at_ += terminator;
    // Offsets count from the start of the record's data. The last field may lack its padding:
    // offset 5 goes to 8, but to 6 when the data ends there, and that is no cut.
    at_ = std::min(data_.size(), (at_ + kAlignment - 1) / kAlignment * kAlignment);
  }

  std::span<const unsigned char> data_;
  std::size_t at_ = 0;
  bool cutShort_ = false;
};

struct Circle {
  Vec2 centre;
  double radius = 0;
};

// The circle through three points; none when they lie on one line.
std::optional<Circle> circleThrough(Vec2 a, Vec2 b, Vec2 c) {
  // Four times the triangle's signed area, so it is 0 for points on one line and for two equal
  // points. For (1,0), (0,1), (-1,0) it is 4, and the centre comes out at (0,0) with radius 1.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  if (d == 0 || !std::isfinite(d)) return std::nullopt;
  const double aa = dot(a, a), bb = dot(b, b), cc = dot(c, c);
  const Vec2 centre{(aa * (b.y - c.y) + bb * (c.y - a.y) + cc * (a.y - b.y)) / d,
                    (aa * (c.x - b.x) + bb * (a.x - c.x) + cc * (b.x - a.x)) / d};
  return Circle{centre, length(a - centre)};
}

// Brings an angle into one turn from 0 upwards; fmod keeps the sign, so -90 degrees stays negative
// until a full turn is added and gives 270.
double turn(double radians) {
  const double r = std::fmod(radians, kTwoPi);
  return r < 0 ? r + kTwoPi : r;
}

Vec3 crossed(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The length is measured in space before z is dropped, so a tilted direction comes out shorter
// than size: (0,3,4) at size 10 gives (0,6).
Vec2 scaledFlat(Vec3 v, double size) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (n == 0) return {0, 0};
  return {v.x * size / n, v.y * size / n};
}

// Serves one stream: run does not reset the matrices, the fill switch or the counts. The encoding
// and the pen are held by reference and must outlive it.
class StreamDrawer {
 public:
  StreamDrawer(const TextEncoding& encoding, Pen& pen) : encoding_(encoding), pen_(pen) {}

  ProxyDrawing run(std::span<const unsigned char> stream) {
    // The two values in the head are not consulted; the walk goes by the bytes that are there, and
    // a stream too short for one record gives an empty result.
    std::size_t at = kStreamHead;
    while (at + kRecordHead <= stream.size()) {
      RecordReader head(stream.subspan(at, kRecordHead));
      const std::uint32_t size = head.whole();
      const std::uint32_t type = head.whole();
      // A size below the head's would make the data's length wrap around, and a size of 0 would
      // never move on. The loop's condition keeps the subtraction from wrapping.
      if (size < kRecordHead || size > stream.size() - at) {
        result_.cutShort = true;
        break;
      }
      // The reader sees this record alone, so a wrong count inside it cannot reach into the next
      // one.
      RecordReader data(stream.subspan(at + kRecordHead, size - kRecordHead));
      record(type, data);
      if (data.cutShort()) result_.cutShort = true;
      at += size;
    }
    return result_;
  }

 private:
  Vec2 placed(Vec2 p) const { return top().apply(p); }
  // Each entry already holds the product of all those below it, so applying the last one is
  // enough.
  const Affine& top() const { return matrices_.empty() ? identity_ : matrices_.back(); }

  void record(std::uint32_t type, RecordReader& in) {
    switch (type) {
      case kCircle: return circle(in);
      case kCircleThroughPoints: return circleThroughPoints(in);
      case kArc: return arc(in);
      case kArcThroughPoints: return arcThroughPoints(in);
      case kPolyline: return polyline(in, false, false);
      case kPolygon: return polyline(in, true, false);
      case kPolylineWithNormal: return polyline(in, false, true);
      case kMesh: return mesh(in);
      case kShell: return shell(in);
      case kText: return text(in, false);
      case kUnicodeText: return text(in, true);
      case kText2: return text2(in, false);
      case kUnicodeText2: return text2(in, true);
      case kFillSwitch: fill_ = in.whole() != 0; return;
      case kPushMatrix: case kPushMatrixRelative: return pushMatrix(in);
      // A pop with nothing pushed is ignored.
      case kPopMatrix: if (!matrices_.empty()) matrices_.pop_back(); return;
      case kLightPolyline: return lightPolyline(in);
      case kConstructionLine: case kRay: ++result_.skipped; return;
      default: return;  // extents, colours, layers, line types, clipping: nothing to draw
    }
  }

  void drew() { ++result_.drawn; }

  // Takes the conic before the stream's matrix and counts the record, so closeArc must not count
  // it again.
  void conic(Conic c) {
    pen_.conic(c.mapped(top()));
    drew();
  }

  // A circle's plane, seen from above: the arbitrary axes of its normal, a radius long.
  void circle(RecordReader& in) {
    const Vec2 centre = in.flat();
    const double radius = in.real();
    const Vec3 normal = in.vertex();
    if (in.cutShort() || !(radius > 0)) return;
    const Affine plane = objectToWorld(normal);
    // The centre is taken as stored; only the two radius vectors go through the plane, and a
    // tilted normal can shorten one of them, which shows the circle as an ellipse.
    conic({centre, plane.linear({radius, 0}), plane.linear({0, radius}), 0, kTwoPi});
  }

  void circleThroughPoints(RecordReader& in) {
    const Vec2 a = in.flat(), b = in.flat(), c = in.flat();
    if (in.cutShort()) return;
    // Points on one line draw nothing here, whereas arcThroughPoints joins them by straight lines.
    if (const auto found = circleThrough(a, b, c))
      conic(circleArc(found->centre, found->radius, 0, 360));
  }

  // Centre, radius, normal, the start direction, and the sweep about the normal (radians).
  void arc(RecordReader& in) {
    const Vec3 centre = in.vertex();
    const double radius = in.real();
    const Vec3 normal = in.vertex();
    const Vec3 start = in.vertex();
    const double sweep = in.real();
    // The closing value may be absent at the record's end; 0 then leaves the arc open.
    const std::int32_t closing = in.left() >= 4 ? in.signedWhole() : 0;
    if (in.cutShort() || !(radius > 0) || !std::isfinite(sweep) || sweep == 0) return;
    const Vec2 c{centre.x, centre.y};
    const Vec2 u = scaledFlat(start, radius);
    // Normal times start is a quarter turn on from the start direction about the normal, so a
    // positive sweep runs from u towards v.
    const Vec2 v = scaledFlat(crossed(normal, start), radius);
    // The parameters must run upwards: a sweep of -90 degrees becomes -90 to 0, the same arc
    // walked from its other end. More than a turn is cut to one: 540 degrees becomes 0 to 360.
    const double t0 = std::min(0.0, sweep);
    const double t1 = std::min(std::max(0.0, sweep), t0 + kTwoPi);
    const Conic piece{c, u, v, t0, t1};
    conic(piece);
    closeArc(piece, closing);
  }

  void arcThroughPoints(RecordReader& in) {
    const Vec2 a = in.flat(), b = in.flat(), c = in.flat();
    const std::int32_t closing = in.left() >= 4 ? in.signedWhole() : 0;
    if (in.cutShort()) return;
    const auto found = circleThrough(a, b, c);
    if (!found) {
      const Vec2 points[] = {placed(a), placed(b), placed(c)};
      pen_.polyline(points, false);
      return drew();
    }
    auto angle = [&](Vec2 p) { return std::atan2(p.y - found->centre.y, p.x - found->centre.x); };
    const double ta = angle(a);
    const double toEnd = turn(angle(c) - ta);
    // The middle point decides the direction. With a at 0 and c at 180 degrees, b at 90 gives an
    // arc from 0 over 180; b at 270 lies beyond c, so the arc starts at c and runs from 180 to
    // 360.
    const bool counterClockwise = turn(angle(b) - ta) <= toEnd;
    const double t0 = counterClockwise ? ta : angle(c);
    const double sweep = counterClockwise ? toEnd : kTwoPi - toEnd;
    const Conic piece{found->centre, {found->radius, 0}, {0, found->radius}, t0, t0 + sweep};
    conic(piece);
    closeArc(piece, closing);
  }

  // Expects the piece before the stream's matrix, since it places the points itself; a mapped
  // conic would be moved twice. Any other closing value adds nothing.
  void closeArc(const Conic& piece, std::int32_t closing) {
    const Vec2 from = placed(piece.at(piece.t0)), to = placed(piece.at(piece.t1));
    if (closing == kArcChord) pen_.line(to, from);
    if (closing == kArcSector) {
      const Vec2 points[] = {to, placed(piece.centre), from};
      pen_.polyline(points, false);
    }
  }

  std::vector<Vec2> vertices(RecordReader& in, std::uint64_t count) {
    std::vector<Vec2> points;
    // Checked before the reserve, so a wrong count cannot ask for more memory than the record's
    // own bytes justify.
    if (!in.holds(count, kVertexBytes)) return points;
    points.reserve(count);
    for (std::uint64_t k = 0; k < count; ++k) points.push_back(placed(in.flat()));
    return points;
  }

  void polyline(RecordReader& in, bool closed, bool withNormal) {
    const std::vector<Vec2> points = vertices(in, in.whole());
    // Its value is not used, but reading it lets a cut inside it stop the drawing.
    if (withNormal) in.vertex();
    if (in.cutShort() || points.empty()) return;
    if (points.size() == 1) {
      pen_.point(points.front());
    } else if (fill_ && points.size() > 2) {
      // The pen takes a list of outlines, here a list of one. With the switch on, open polylines
      // of three or more vertices come this way too.
      pen_.fill(std::span(&points, 1));
    } else {
      pen_.polyline(points, closed);
    }
    drew();
  }

  // A light polyline as a DWG object holds it: its byte count, then bit-packed values: the
  // flags, the plane's values, the counts, the first vertex raw and each next one against the
  // one before, the bulges; widths are left out (the centre line is drawn).
  void lightPolyline(RecordReader& in) {
    BitStream bits(in.take(in.whole()));
    const int flags = bits.bitShort();
    // Bit-packed values have no fixed width, so an unused one must still be read to reach the
    // next.
    if ((flags & kHasConstantWidth) != 0) bits.bitDouble();
    const double elevation = (flags & kHasElevation) != 0 ? bits.bitDouble() : 0;
    if ((flags & kHasThickness) != 0) bits.bitDouble();
    Vec3 normal{0, 0, 1};
    if ((flags & kHasExtrusion) != 0) {
      normal.x = bits.bitDouble();
      normal.y = bits.bitDouble();
      normal.z = bits.bitDouble();
    }
    const long count = bits.bitLong();
    const long bulges = (flags & kHasBulges) != 0 ? bits.bitLong() : 0;
    if ((flags & kHasVertexIds) != 0) bits.bitLong();
    if ((flags & kHasWidths) != 0) bits.bitLong();
    // Every vertex after the first takes at least four bits.
    if (count < 1 || bulges < 0 || static_cast<std::size_t>(count) > bits.bitsLeft() / 4 + 1 ||
        bits.cutShort()) {
      ++result_.skipped;
      return;
    }
    std::vector<Vec2> points;
    const double firstX = bits.rawDouble();
    points.push_back({firstX, bits.rawDouble()});
    for (long k = 1; k < count && !bits.cutShort(); ++k) {
      // The default is the same coordinate of the vertex before; back() is still that vertex when
      // y is read, as the argument is evaluated before the push.
      const double x = bits.bitDoubleWithDefault(points.back().x);
      points.push_back({x, bits.bitDoubleWithDefault(points.back().y)});
    }
    // One bulge for each vertex, for the segment that leaves it; those not given stay 0, a
    // straight segment.
    std::vector<double> bulge(points.size(), 0);
    for (long k = 0; k < bulges && !bits.cutShort(); ++k) {
      const double b = bits.bitDouble();
      // Bulges beyond the last vertex are read but not kept.
      if (static_cast<std::size_t>(k) < bulge.size()) bulge[static_cast<std::size_t>(k)] = b;
    }
    if (bits.cutShort()) {
      // The record's reader may have had all its bytes, so run would not notice this cut.
      result_.cutShort = true;
      return;
    }
    // The points stay in the polyline's own plane until here, because a bulge describes a circular
    // arc in that plane; the arc is built there and then mapped.
    const Affine plane = top().after(objectToWorld(normal, elevation));
    const bool closed = (flags & kClosedPolyline) != 0;
    // Four vertices make four segments when closed, the last one back to the first, and three when
    // open.
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    std::vector<Vec2> run{plane.apply(points[0])};
    for (std::size_t i = 0; i < segments; ++i) {
      const Vec2 from = points[i], to = points[(i + 1) % points.size()];
      if (bulge[i] == 0 || !std::isfinite(bulge[i])) {
        run.push_back(plane.apply(to));
        continue;
      }
      // The straight run so far is drawn before the arc, and a new one starts at the arc's end.
      // Four open vertices with bulges 0, 1, 0 give a line, an arc and a line.
      if (run.size() > 1) pen_.polyline(run, false);
      pen_.conic(bulgeArc(from, to, bulge[i]).mapped(plane));
      run = {plane.apply(to)};
    }
    if (run.size() > 1) pen_.polyline(run, false);
    if (points.size() == 1) pen_.point(plane.apply(points[0]));
    drew();
  }

  void mesh(RecordReader& in) {
    // Widened to 64 bits first, so the product of two 32-bit counts cannot overflow.
    const std::uint64_t rows = in.whole(), columns = in.whole();
    const std::vector<Vec2> points = vertices(in, rows * columns);
    if (in.cutShort() || points.empty()) return;
    auto at = [&](std::uint64_t r, std::uint64_t c) { return points[r * columns + c]; };
    for (std::uint64_t r = 0; r < rows; ++r)
      for (std::uint64_t c = 0; c < columns; ++c) {
        // Each vertex is joined only to the next in its row and the next in its column, so no edge
        // comes twice: 2 rows of 3 give 4 + 3 = 7 lines.
        if (c + 1 < columns) pen_.line(at(r, c), at(r, c + 1));
        if (r + 1 < rows) pen_.line(at(r, c), at(r + 1, c));
      }
    drew();
  }

  // Faces as counts and vertex indices (a negative count: a hole); each edge drawn once.
  void shell(RecordReader& in) {
    const std::vector<Vec2> points = vertices(in, in.whole());
    std::uint64_t entries = in.whole();
    if (in.cutShort()) return;
    std::unordered_set<std::uint64_t> drawn;
    while (entries > 0 && !in.cutShort()) {
      const std::int32_t signedCount = in.signedWhole();
      // Widened before abs, since the lowest 32-bit value has no positive counterpart. The sign
      // plays no further part: the edges of holes are drawn like the others.
      const std::uint64_t count = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(signedCount)));
      if (!in.holds(count, 4)) break;
      // The face list's length includes the counts themselves, hence the 1; the minimum keeps a
      // face that overruns the list from wrapping the unsigned remainder.
      entries -= std::min(entries, count + 1);
      std::vector<std::uint32_t> face;
      for (std::uint64_t k = 0; k < count; ++k) face.push_back(in.whole());
      for (std::size_t k = 0; k < face.size(); ++k) {
        const std::uint32_t a = face[k], b = face[(k + 1) % face.size()];
        // A bad index loses only the edges that touch it.
        if (a >= points.size() || b >= points.size() || a == b) continue;
        // The smaller index goes in the upper half, so 3 to 7 and 7 to 3 share a key and an edge
        // between two faces is drawn once.
        const std::uint64_t key = std::uint64_t{std::min(a, b)} << 32 | std::max(a, b);
        if (drawn.insert(key).second) pen_.line(points[a], points[b]);
      }
    }
    if (!drawn.empty()) drew();
  }

  std::u32string textOf(RecordReader& in, bool unicode) {
    if (unicode) return in.paddedUtf16();
    return expandPercentCodes(decodeText(in.paddedBytes(), encoding_));
  }

  void putText(TextRun run, Vec2 direction) {
    if (run.text.empty() || !(run.height > 0)) return;
    const Affine& m = top();
    run.insertion = m.apply(run.insertion);
    // The linear part alone: a shift must not turn a direction.
    const Vec2 along = m.linear(direction);
    run.rotationDegrees = std::atan2(along.y, along.x) * 180 / kPi;
    // Text has one height, so uneven scales are averaged by area: scales of 2 and 8 give a
    // determinant of 16 and a factor of 4.
    run.height *= std::sqrt(std::abs(m.determinant()));
    // A negative determinant mirrors the drawing, which flips the reading direction; text already
    // backwards turns forwards again.
    if (m.determinant() < 0) run.backwards = !run.backwards;
    pen_.text(run);
    drew();
  }

  void text(RecordReader& in, bool unicode) {
    TextRun run;
    run.insertion = in.flat();
    in.vertex();  // the normal
    const Vec2 direction = in.flat();
    run.height = in.real();
    run.widthFactor = in.real();
    run.obliqueDegrees = in.real() * 180 / kPi;
    run.text = textOf(in, unicode);
    if (!in.cutShort()) putText(std::move(run), direction);
  }

  void text2(RecordReader& in, bool unicode) {
    TextRun run;
    run.insertion = in.flat();
    in.vertex();  // the normal
    const Vec2 direction = in.flat();
    // The text stands in the middle of this record, so the numbers after it are found only if its
    // end and padding are passed exactly.
    run.text = textOf(in, unicode);
    in.whole();  // the length, or -1 for the whole text
    in.whole();  // raw: whether the % codes stand as they are
    run.height = in.real();
    run.widthFactor = in.real();
    run.obliqueDegrees = in.real() * 180 / kPi;
    in.real();  // tracking
    run.backwards = in.whole() != 0;
    run.upsideDown = in.whole() != 0;
    if (!in.cutShort()) putText(std::move(run), direction);
  }

  // Sixteen reals, row after row; the first two rows and the last column place x and y.
  void pushMatrix(RecordReader& in) {
    double m[16];
    for (double& value : m) value = in.real();
    if (in.cutShort()) return;
    // Given column by column: where the x axis goes, where the y axis goes, then the shift, so x
    // becomes m[0]x + m[1]y + m[3].
    const Affine pushed{m[0], m[4], m[1], m[5], m[3], m[7]};
    matrices_.push_back(top().after(pushed));
  }

  const TextEncoding& encoding_;
  Pen& pen_;
  ProxyDrawing result_;
  bool fill_ = false;
  // A member because top() returns a reference, which a temporary could not back.
  Affine identity_;
  std::vector<Affine> matrices_;
};

}  // namespace

std::vector<unsigned char> proxyGraphicsOf(const Entity& entity) {
  std::vector<unsigned char> bytes;
  const std::vector<GroupPair>& pairs = entity.pairs;
  for (std::size_t k = 0; k + 1 < pairs.size(); ++k) {
    // The count must stand right before its chunks; the first such pair is used and later ones are
    // not looked at.
    if ((pairs[k].code != 92 && pairs[k].code != 160) || pairs[k + 1].code != 310) continue;
    double declared = 0;
    try {
      declared = numberOf(pairs[k]);
    } catch (const ReadFailure&) {
      return {};
    }
    for (std::size_t c = k + 1; c < pairs.size() && pairs[c].code == 310; ++c) {
      const std::string_view hex = trimmedText(pairs[c].value);
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return {};
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
      }
      // Stops at the declared size, so that 310 chunks belonging to something else are not added.
      if (static_cast<double>(bytes.size()) >= declared) break;
    }
    // The last chunk can overshoot: with 200 declared and chunks of 127 bytes, 254 are read and
    // cut to 200. Too few bytes are returned as they are.
    if (declared >= 0 && static_cast<double>(bytes.size()) > declared)
      bytes.resize(static_cast<std::size_t>(declared));
    return bytes;
  }
  return bytes;
}

ProxyDrawing drawProxyGraphics(std::span<const unsigned char> stream, const TextEncoding& encoding,
                               Pen& pen) {
  return StreamDrawer(encoding, pen).run(stream);
}

}  // namespace quilmar::prep
