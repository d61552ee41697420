// make_modern_drawing: writes a large drawing as today's CAD programs save them, for the
// preparer's performance runs (bench/prep).
//
//   make_modern_drawing SIZE OUTPUT [--binary] [SEED]
//
// SIZE is a byte count with an optional suffix K, M or G (powers of 1000); the drawing ends with
// the first entity that brings it to SIZE. The same SIZE, layout and SEED give the same bytes.
//
// An R2018 drawing with LF line ends (or binary DXF with two-byte codes): a HEADER, a LAYER
// table, a block of 50 entities (lines, circles, arcs and bulged polylines), and in ENTITIES a
// repeating mix of LWPOLYLINE with bulges, INSERT of that block, SPLINE, MTEXT and HATCH, with
// values in full double precision as modern writers give them.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "write_all.h"

namespace {

constexpr int kBlockEntities = 50;
constexpr std::size_t kFlushAt = 1 << 20;
// The length is spelled out because the text ends in a 0 byte, which a string_view made from a
// plain literal would leave out: 18 letters and spaces, 13, 10, 26 and 0 make 22.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 53 bits, as many as a double holds exactly, scaled to a fraction from 0 to just below
  // 1. A fraction of 0.5 in uniform(-50, 50) gives 0.
  double uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_;
};

enum class Kind { Text, Real, Int16, Int32, Bool };

// The value types of the codes written here, as the binary layout stores them.
Kind kindOf(int code) {
  // Only Writer::integer asks for the kind, to choose the width of a binary value: code 90 takes
  // four bytes, 290 one and 70 two. A code missing from these ranges counts as Text and would get
  // two.
  if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239))
    return Kind::Real;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 370 && code <= 389))
    return Kind::Int16;
  if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429)) return Kind::Int32;
  if (code >= 290 && code <= 299) return Kind::Bool;
  return Kind::Text;
}

// One set of calls for both layouts, so the functions that describe entities need not know which
// is being written. There is no flush on destruction: finish() must be called last, while the
// descriptor is open.
class Writer {
 public:
  Writer(int fd, bool binary) : fd_(fd), binary_(binary) {
    if (binary_) out_.append(kBinarySentinel);
  }

  // The value ends at a 0 byte in binary and at a line feed in ASCII, so it must not contain the
  // one that applies.
  void text(int code, std::string_view value) {
    if (binary_) {
      codeBytes(code);
      out_.append(value);
      out_.push_back('\0');
    } else {
      codeLine(code);
      out_.append(value);
      out_.push_back('\n');
    }
    maybeFlush();
  }
  void real(int code, double value) {
    if (binary_) {
      codeBytes(code);
      char bytes[8];
      std::memcpy(bytes, &value, sizeof bytes);
      out_.append(bytes, sizeof bytes);
    } else {
      char buffer[32];
      // Seventeen significant digits bring any double back exactly, and the longest such number
      // fits the 32 bytes. Whole values print without a point: 0 is just 0.
      std::snprintf(buffer, sizeof buffer, "%.17g", value);
      codeLine(code);
      out_.append(buffer);
      out_.push_back('\n');
    }
    maybeFlush();
  }
  void integer(int code, long value) {
    if (binary_) {
      codeBytes(code);
      const auto bits = static_cast<std::uint32_t>(value);
      const std::size_t width = kindOf(code) == Kind::Int32 ? 4 : kindOf(code) == Kind::Bool ? 1 : 2;
      // Low byte first: 256 under code 70 becomes the bytes 0 and 1. The unsigned copy makes the
      // shifts well defined for negative values too.
      for (std::size_t k = 0; k < width; ++k) out_.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
    } else {
      codeLine(code);
      out_.append(std::to_string(value));
      out_.push_back('\n');
    }
    maybeFlush();
  }
  // Two coordinates only. Entities that need a third write it themselves right after, as code +
  // 20.
  void point(int code, double x, double y) {
    real(code, x);
    real(code + 10, y);
  }
  // Writes the caller's counter in hexadecimal and raises it, so one counter passed through all
  // functions gives every user a different handle.
  void handle(std::uint64_t& next) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(next++));
    text(5, buffer);
  }

  std::uint64_t written() const { return written_ + out_.size(); }
  void finish() { flush(); }

 private:
  void codeLine(int code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%3d\n", code);
    out_.append(buffer);
  }
  // Two bytes, low one first: 330 is 0x14A and goes out as 4A 01.
  void codeBytes(int code) {
    out_.push_back(static_cast<char>(code & 0xFF));
    out_.push_back(static_cast<char>((code >> 8) & 0xFF));
  }
  // Called after a whole code and value, so a block is never cut inside a pair.
  void maybeFlush() {
    if (out_.size() >= kFlushAt) flush();
  }
  void flush() {
    quilmar::bench::writeAllOrExit(fd_, out_, "make_modern_drawing: write");
    written_ += out_.size();
    out_.clear();
  }

  int fd_;
  bool binary_;
  std::string out_;
  std::uint64_t written_ = 0;
};

// The part that all entities share, up to the subclass marker; the caller goes on with the codes
// of that subclass. The owner in code 330 is fixed at 1F, just below the first handle given out,
// 0x20.
void entityHead(Writer& w, std::string_view kind, std::string_view subclass, std::uint64_t& handle,
                std::string_view layer) {
  w.text(0, kind);
  w.handle(handle);
  w.text(330, "1F");
  w.text(100, "AcDbEntity");
  w.text(8, layer);
  w.text(100, subclass);
}

// Code 90 must match the number of points that follow, and 70 with 1 closes the outline. A bulge
// belongs to the point before it, so it comes right after: four vertices have bulges at 0 and 2.
// Values up to 1 either way reach at most a half circle.
void bulgedPolyline(Writer& w, Random& r, std::uint64_t& handle, double x, double y, int vertices,
                    std::string_view layer) {
  entityHead(w, "LWPOLYLINE", "AcDbPolyline", handle, layer);
  w.integer(90, vertices);
  w.integer(70, 1);
  w.real(43, 0);
  for (int i = 0; i < vertices; ++i) {
    w.point(10, x + r.uniform(-50, 50), y + r.uniform(-50, 50));
    if (i % 2 == 0) w.real(42, r.uniform(-1, 1));
  }
}

void header(Writer& w) {
  w.text(0, "SECTION");
  w.text(2, "HEADER");
  w.text(9, "$ACADVER");
  w.text(1, "AC1032");
  w.text(9, "$DWGCODEPAGE");
  w.text(3, "ANSI_1252");
  w.text(9, "$INSUNITS");
  w.integer(70, 6);
  w.text(0, "ENDSEC");
  w.text(0, "SECTION");
  w.text(2, "TABLES");
  w.text(0, "TABLE");
  w.text(2, "LAYER");
  // Must equal the number of names in the loop below.
  w.integer(70, 3);
  for (const char* name : {"0", "WALLS", "TEXT"}) {
    w.text(0, "LAYER");
    w.text(100, "AcDbSymbolTableRecord");
    w.text(100, "AcDbLayerTableRecord");
    w.text(2, name);
    w.integer(70, 0);
    w.integer(62, 7);
    w.text(6, "Continuous");
  }
  w.text(0, "ENDTAB");
  w.text(0, "ENDSEC");
}

// Defines the single block PART, which insert() refers to by name. The 50 entities take turns by i
// % 4: 13 lines, 13 circles, 12 arcs and 12 polylines.
void blocks(Writer& w, Random& r, std::uint64_t& handle) {
  w.text(0, "SECTION");
  w.text(2, "BLOCKS");
  w.text(0, "BLOCK");
  w.handle(handle);
  w.text(100, "AcDbEntity");
  w.text(8, "0");
  w.text(100, "AcDbBlockBegin");
  w.text(2, "PART");
  w.integer(70, 0);
  w.point(10, 0, 0);
  w.real(30, 0);
  w.text(3, "PART");
  for (int i = 0; i < kBlockEntities; ++i) {
    switch (i % 4) {
      case 0:
        entityHead(w, "LINE", "AcDbLine", handle, "0");
        w.point(10, r.uniform(0, 10), r.uniform(0, 10));
        w.real(30, 0);
        w.point(11, r.uniform(0, 10), r.uniform(0, 10));
        w.real(31, 0);
        break;
      case 1:
        entityHead(w, "CIRCLE", "AcDbCircle", handle, "0");
        w.point(10, r.uniform(0, 10), r.uniform(0, 10));
        w.real(30, 0);
        w.real(40, r.uniform(0.5, 3));
        break;
      case 2:
        entityHead(w, "ARC", "AcDbCircle", handle, "0");
        w.point(10, r.uniform(0, 10), r.uniform(0, 10));
        w.real(30, 0);
        w.real(40, r.uniform(0.5, 3));
        // An arc has two subclasses: centre and radius belong to the circle part, the angles to
        // this one, so the marker has to stand between them.
        w.text(100, "AcDbArc");
        w.real(50, r.uniform(0, 180));
        w.real(51, r.uniform(180, 360));
        break;
      default: bulgedPolyline(w, r, handle, 5, 5, 4, "0"); break;
    }
  }
  w.text(0, "ENDBLK");
  w.handle(handle);
  w.text(100, "AcDbEntity");
  w.text(8, "0");
  w.text(100, "AcDbBlockEnd");
  w.text(0, "ENDSEC");
}

void spline(Writer& w, Random& r, std::uint64_t& handle, double x, double y) {
  constexpr int kPoints = 8;
  constexpr int kDegree = 3;
  entityHead(w, "SPLINE", "AcDbSpline", handle, "WALLS");
  w.real(210, 0);
  w.real(220, 0);
  w.real(230, 1);
  w.integer(70, 8);
  w.integer(71, kDegree);
  // A spline has points + degree + 1 knots, here 8 + 3 + 1 = 12; the loop below writes exactly
  // that many.
  w.integer(72, kPoints + kDegree + 1);
  w.integer(73, kPoints);
  w.integer(74, 0);
  // The clamp gives 0 0 0 0 1 2 3 4 5 5 5 5. With the end knots repeated four times for degree 3,
  // the curve starts at the first control point and ends at the last.
  for (int i = 0; i < kPoints + kDegree + 1; ++i)
    w.real(40, static_cast<double>(std::clamp(i - kDegree, 0, kPoints - kDegree)));
  for (int i = 0; i < kPoints; ++i) {
    w.point(10, x + 10.0 * i, y + r.uniform(-20, 20));
    w.real(30, 0);
  }
}

void mtext(Writer& w, Random& r, std::uint64_t& handle, double x, double y, std::uint64_t n) {
  entityHead(w, "MTEXT", "AcDbMText", handle, "TEXT");
  w.point(10, x, y);
  w.real(30, 0);
  w.real(40, r.uniform(2, 5));
  w.real(41, 60);
  w.integer(71, 1);
  w.integer(72, 5);
  // Inline formatting as MTEXT stores it: a font in braces, \P for a new paragraph and \H0.7x for
  // smaller letters. With n = 103 the text reads Room 103 and Area 6.5 m2, as 103 % 97 is 6.
  w.text(1, "{\\fArial|b0|i0;Room " + std::to_string(n) + "}\\P\\H0.7x;Area " +
                std::to_string(n % 97) + ".5 m2");
  w.text(7, "Standard");
  w.integer(73, 1);
  w.real(44, 1);
}

// Codes recur here with different meanings, so their order carries the sense: the first code 10 is
// the elevation point, and those after 93 are boundary vertices.
void hatch(Writer& w, Random& r, std::uint64_t& handle, double x, double y) {
  entityHead(w, "HATCH", "AcDbHatch", handle, "WALLS");
  w.point(10, 0, 0);
  w.real(30, 0);
  w.real(210, 0);
  w.real(220, 0);
  w.real(230, 1);
  w.text(2, "SOLID");
  w.integer(70, 1);
  w.integer(71, 0);
  w.integer(91, 1);
  w.integer(92, 3);  // a polyline path
  w.integer(72, 0);
  w.integer(73, 1);
  w.integer(93, 4);
  const double size = r.uniform(5, 30);
  // The four corners announced by code 93, in order around a square. Code 73 marks the path as
  // closed, so the first corner is not repeated.
  w.point(10, x, y);
  w.point(10, x + size, y);
  w.point(10, x + size, y + size);
  w.point(10, x, y + size);
  w.integer(97, 0);
  w.integer(75, 0);
  w.integer(76, 1);
  w.integer(98, 0);
}

void insert(Writer& w, Random& r, std::uint64_t& handle, double x, double y) {
  entityHead(w, "INSERT", "AcDbBlockReference", handle, "0");
  w.text(2, "PART");
  w.point(10, x, y);
  w.real(30, 0);
  // Used for both axes, so the circles and arcs in the block stay circular.
  const double scale = r.uniform(0.5, 2);
  w.real(41, scale);
  w.real(42, scale);
  w.real(50, r.uniform(0, 360));
}

std::uint64_t parseSize(const char* text) {
  char* end = nullptr;
  std::uint64_t size = std::strtoull(text, &end, 10);
  if (*end == 'K') size *= 1000;
  else if (*end == 'M') size *= 1000 * 1000;
  else if (*end == 'G') size *= 1000ull * 1000 * 1000;
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_modern_drawing SIZE OUTPUT [--binary] [SEED]\n");
    return 2;
  }
  const std::uint64_t size = parseSize(argv[1]);
  bool binary = false;
  std::uint64_t seed = 1;
  // Anything but --binary is read as the seed, in either order; if several are given, the last one
  // counts.
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--binary") == 0) binary = true;
    else seed = std::strtoull(argv[i], nullptr, 10);
  }
  const int fd = std::strcmp(argv[2], "-") == 0
                     ? 1
                     : ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  Writer w(fd, binary);
  Random r(seed);
  std::uint64_t handle = 0x20;
  header(w);
  blocks(w, r, handle);
  w.text(0, "SECTION");
  w.text(2, "ENTITIES");
  constexpr double kField = 100000;
  // The size is tested between entities and includes buffered bytes, so the last entity is
  // complete. n picks the kind in a fixed cycle of five and also numbers the MTEXT rooms, which
  // therefore run 3, 8, 13 and so on.
  for (std::uint64_t n = 0; w.written() < size; ++n) {
    const double x = r.uniform(0, kField), y = r.uniform(0, kField);
    switch (n % 5) {
      case 0: bulgedPolyline(w, r, handle, x, y, 12, "WALLS"); break;
      case 1: insert(w, r, handle, x, y); break;
      case 2: spline(w, r, handle, x, y); break;
      case 3: mtext(w, r, handle, x, y, n); break;
      default: hatch(w, r, handle, x, y); break;
    }
  }
  w.text(0, "ENDSEC");
  w.text(0, "EOF");
  // Writes the tail that never filled a block; without it the end of the drawing, EOF included,
  // would be lost.
  w.finish();
  if (fd != 1) ::close(fd);
  return 0;
}
