// make_drawing: writes a large, realistic ASCII DXF drawing for the performance runs.
//
//   make_drawing SIZE OUTPUT [SEED]
//
// SIZE is a byte count with an optional suffix K, M or G (powers of 1000: 10M is 10,000,000
// bytes); the drawing ends with the first entity that brings it to SIZE, so it is at most a few
// hundred bytes longer. OUTPUT is a file name, or "-" for standard output. The same SIZE and SEED
// always give the same bytes.
//
// The drawing is laid out as a CAD program writes an R12 file with handles: HEADER, TABLES,
// BLOCKS and ENTITIES sections, group codes right-justified in three characters, integer values
// right-justified in six, CR LF after every line. About half of the entities (VERTEX and SEQEND
// counted) are LINEs; a third are CIRCLE, ARC, TEXT, SOLID and POINT, and a sixth the kinds the
// converter skips (POLYLINE with its VERTEX and SEQEND entities, INSERT). No value line equals an
// entity name, "ENTITIES" or "EOF".
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "write_all.h"

namespace {

// splitmix64: fast, and the same sequence on every platform for a given seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // The state moves on by a fixed odd step and the result is a mix of it. Each mixing step can be
  // undone, so different states give different numbers.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A number in [0, bound).
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

  // A number in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high) {
    // The + 1 lets both ends come up: between(1, 7) takes below(7), 0 to 6, and adds 1. low must
    // not be above high, or the bound can become 0 and the remainder has no value.
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
  }

 private:
  std::uint64_t state_;
};

// How a drawing value is written. CAD programs write what their doubles print as: short
// decimals for typed values ("110.5", "-3.25"), sixteen significant digits for computed ones.
enum class Precision { OneDecimal, Trimmed, Long };

// Drawing values are fixed point in units of 1/10000.
constexpr std::int64_t kUnit = 10000;
// The field is 5000 by 3500 drawing units. Points start up to 200 units below zero on either axis,
// so negative values occur too.
constexpr std::int64_t kFieldWidth = 5000 * kUnit;
constexpr std::int64_t kFieldHeight = 3500 * kUnit;
constexpr std::int64_t kFieldMargin = 200 * kUnit;

constexpr std::size_t kOutBlock = 1 << 20;

// Turns group codes and values into lines, gathers them in memory and writes them out in large
// blocks. The descriptor belongs to the caller, who must keep it open until the writer is gone.
class DxfWriter {
 public:
  // The 4096 bytes beyond a block leave room for the line that crosses the limit, since endLine
  // tests the size only after that line is in the buffer.
  DxfWriter(int fd, Random& random) : fd_(fd), random_(random) { buffer_.reserve(kOutBlock + 4096); }

  ~DxfWriter() { flush(); }

  // Counts the bytes still in the buffer as well, so the size test in DrawingMaker::write sees
  // each entity at once and not only after a flush.
  std::uint64_t written() const { return written_ + buffer_.size(); }

  // A group code line: right-justified in three characters.
  void code(int number) {
    // Filled from the right over spaces: 8 becomes two spaces and an 8, 62 one space and 62. The
    // number must lie in 0 to 999, as there is room for three digits.
    char text[3] = {' ', ' ', ' '};
    int i = 2;
    do {
      text[i--] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0 && i >= 0);
    put(std::string_view(text, 3));
    endLine();
  }

  // The value goes out as it is, so it must not hold a line end: that would shift the pairing of
  // code and value lines for the rest of the drawing.
  void text(std::string_view value) {
    put(value);
    endLine();
  }

  void pair(int number, std::string_view value) {
    code(number);
    text(value);
  }

  // An integer value line: right-justified in six characters, as codes 62, 66 and 70 are written.
  void integer(int number, int value) {
    code(number);
    // Room for the longest int, -2147483648 with its 11 characters, and the closing 0.
    char digits[12];
    int length = std::snprintf(digits, sizeof digits, "%6d", value);
    text(std::string_view(digits, static_cast<std::size_t>(length)));
  }

  // Upper-case hexadecimal without leading zeros. The digits come out lowest first and are put in
  // reverse: 0x2F yields F, then 2, and is written 2F. A 64-bit value needs at most 16 digits.
  void handle(std::uint64_t value) {
    code(5);
    char digits[17];
    int length = 0;
    do {
      digits[length++] = "0123456789ABCDEF"[value & 15];
      value >>= 4;
    } while (value != 0);
    for (int i = length - 1; i >= 0; --i) put(digits[i]);
    endLine();
  }

  // A real value line from a fixed-point value.
  void real(int number, std::int64_t value, Precision precision) {
    code(number);
    // The sign is written apart because dividing a small negative value would lose it: -0.5 is
    // held as -5000, and -5000 / kUnit is plain 0.
    if (value < 0) {
      put('-');
      value = -value;
    }
    putDecimal(static_cast<std::uint64_t>(value / kUnit));
    int digitsBefore = countDigits(static_cast<std::uint64_t>(value / kUnit));
    int fraction = static_cast<int>(value % kUnit);
    char digits[24];
    int length = 4;
    // Fills all four places, so leading zeros survive: 0.05 has the fraction 500 and gives 0500.
    for (int i = 3; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
    // Cuts after the first decimal without rounding: 12.39 is written 12.3.
    if (precision == Precision::OneDecimal) {
      length = 1;
    } else if (precision == Precision::Long && value % kUnit != 0) {
      // The noise a computed double shows in its last places: sixteen significant digits.
      int extra = 16 - digitsBefore - 4;
      // Four digits before the point and four after leave eight to add, as in 2401.3733 followed
      // by eight noise digits. This draw happens only for Long values that are not whole, so a
      // change of precision shifts all later draws.
      std::uint64_t noise = random_.next();
      for (int i = 0; i < extra; ++i, noise /= 10) digits[length++] = static_cast<char>('0' + noise % 10);
    }
    while (length > 1 && digits[length - 1] == '0') --length;
    // Trailing zeros are gone by now, but one digit has been kept: 110.5000 ends as 110.5 and a
    // whole 7 as 7.0.
    put('.');
    put(std::string_view(digits, static_cast<std::size_t>(length)));
    endLine();
  }

 private:
  void put(char c) { buffer_.push_back(c); }

  void put(std::string_view bytes) { buffer_.append(bytes); }

  // Twenty digits hold the largest 64-bit value; the do loop gives 0 its one digit.
  void putDecimal(std::uint64_t value) {
    char digits[20];
    int length = 0;
    do {
      digits[length++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (length > 0) put(digits[--length]);
  }

  // Counts 0 as one digit, in step with what putDecimal writes for it.
  static int countDigits(std::uint64_t value) {
    int count = 1;
    while (value >= 10) {
      value /= 10;
      ++count;
    }
    return count;
  }

  // The only place that flushes while the drawing is being made, so a block ends after a whole
  // line and may exceed kOutBlock by part of that line.
  void endLine() {
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kOutBlock) flush();
  }

  // Moves the buffered count into written_ before clearing, which leaves the sum in written()
  // unchanged.
  void flush() {
    quilmar::bench::writeAllOrExit(fd_, buffer_, "make_drawing: write");
    written_ += buffer_.size();
    buffer_.clear();
  }

  int fd_;
  // The same generator that DrawingMaker draws from: noise digits and entity choices share one
  // sequence, and one more or one fewer draw changes everything after it.
  Random& random_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

struct Layer {
  const char* name;
  int colour;
};

// Read by the LAYER table and by the entities, so a layer that an entity names is also defined.
// Block contents use "0", which must therefore stay in the list.
constexpr Layer kLayers[] = {
    {"0", 7},        {"WALLS", 1},    {"ROADS", 8},    {"CONTOURS", 3},  {"SURVEY-PTS", 2},
    {"ANNO", 7},     {"KERB", 4},     {"DRAINAGE", 5}, {"FENCES", 6},    {"BOUNDARY", 1},
};

// writeBlocks defines these names and INSERT picks from them, so an added name gets its definition
// without further changes.
constexpr const char* kBlocks[] = {"TREE", "MANHOLE", "LAMP-POST"};

// Two of the names hold an apostrophe, so that TEXT values with that character turn up in the
// drawing.
constexpr const char* kStreets[] = {"HIGH ST", "O'BRIEN ST", "MILL LANE", "STATION RD", "KING'S WAY"};

// Composes the drawing section by section and leaves the line format to DxfWriter. It keeps
// references only, so the writer and the generator must outlive it.
class DrawingMaker {
 public:
  DrawingMaker(DxfWriter& out, Random& random) : out_(out), random_(random) {}

  // The sections before ENTITIES are written whole whatever the size, even for 0. The size is
  // tested between calls of writeEntity, so a POLYLINE always gets its SEQEND and the closing
  // lines come on top.
  void write(std::uint64_t size) {
    writeHeader(size);
    writeTables();
    writeBlocks();
    out_.pair(0, "SECTION");
    out_.pair(2, "ENTITIES");
    while (out_.written() < size) writeEntity();
    out_.pair(0, "ENDSEC");
    out_.pair(0, "EOF");
  }

 private:
  std::int64_t x() { return random_.between(-kFieldMargin, kFieldWidth); }
  std::int64_t y() { return random_.between(-kFieldMargin, kFieldHeight); }
  // A coordinate at most reach away from an earlier one. It is not held inside the field, so it
  // may pass the edge by up to reach.
  std::int64_t near(std::int64_t from, std::int64_t reach) { return from + random_.between(-reach, reach); }

  // One value in four has one decimal, two in four are trimmed and one in four is long. An entity
  // draws this once and uses it for most of its values.
  Precision precision() {
    std::uint64_t pick = random_.below(4);
    return pick == 0 ? Precision::OneDecimal : pick == 3 ? Precision::Long : Precision::Trimmed;
  }

  // The three coordinates lie ten codes apart: 10 gives 10, 20 and 30, and 11 gives 11, 21 and 31.
  // The third is a fixed 0.0, as the drawing is flat.
  void point(int code, std::int64_t px, std::int64_t py, Precision p) {
    out_.real(code, px, p);
    out_.real(code + 10, py, p);
    out_.pair(code + 20, "0.0");
  }

  // Handle, layer and (on about a quarter of the entities) an explicit colour.
  void common(const char* kind) {
    out_.pair(0, kind);
    out_.handle(nextHandle_++);
    const Layer& layer = kLayers[random_.below(std::size(kLayers))];
    out_.pair(8, layer.name);
    if (random_.below(4) == 0) out_.integer(62, static_cast<int>(random_.between(1, 7)));
  }

  // The limits are running totals out of 100: 60 LINE, 9 CIRCLE, 7 ARC, 7 TEXT, 3 SOLID, 6 POINT,
  // 3 POLYLINE and 5 INSERT. A POLYLINE brings four VERTEX on average and a SEQEND, so 100 picks
  // make about 115 entities, and the 60 lines are about half of them.
  void writeEntity() {
    std::uint64_t pick = random_.below(100);
    Precision p = precision();
    if (pick < 60) {
      common("LINE");
      // Kept because the end point is drawn around the start, within 150 units on each axis; two
      // free points would give lines across the whole field.
      std::int64_t x1 = x(), y1 = y();
      point(10, x1, y1, p);
      point(11, near(x1, 150 * kUnit), near(y1, 150 * kUnit), p);
    } else if (pick < 69) {
      common("CIRCLE");
      point(10, x(), y(), p);
      // The radius starts at 0.1, which still shows as 0.1 with one decimal, so no circle is
      // written with radius 0.
      out_.real(40, random_.between(kUnit / 10, 80 * kUnit), p);
    } else if (pick < 76) {
      common("ARC");
      point(10, x(), y(), p);
      out_.real(40, random_.between(kUnit / 10, 120 * kUnit), p);
      std::int64_t start = random_.between(0, 360 * kUnit - 1);
      out_.real(50, start, p);
      // A sweep of 1 to 300 degrees, brought back below 360: a start of 350 and a sweep of 20 end
      // at 10. The end angle can thus be smaller than the start.
      out_.real(51, (start + random_.between(kUnit, 300 * kUnit)) % (360 * kUnit), p);
    } else if (pick < 83) {
      writeText(p);
    } else if (pick < 86) {
      common("SOLID");
      std::int64_t x1 = x(), y1 = y();
      point(10, x1, y1, p);
      point(11, near(x1, 20 * kUnit), near(y1, 20 * kUnit), p);
      point(12, near(x1, 20 * kUnit), near(y1, 20 * kUnit), p);
      point(13, near(x1, 20 * kUnit), near(y1, 20 * kUnit), p);
    } else if (pick < 92) {
      common("POINT");
      point(10, x(), y(), p);
    } else if (pick < 95) {
      writePolyline(p);
    } else {
      common("INSERT");
      out_.pair(2, kBlocks[random_.below(std::size(kBlocks))]);
      point(10, x(), y(), p);
      if (random_.below(2) == 0) {
        // One draw serves both axes, so inserted blocks keep their proportions.
        std::int64_t scale = random_.between(kUnit / 2, 3 * kUnit);
        out_.real(41, scale, Precision::Trimmed);
        out_.real(42, scale, Precision::Trimmed);
      }
      if (random_.below(3) == 0) out_.real(50, random_.between(0, 360 * kUnit - 1), p);
    }
  }

  void writeText(Precision p) {
    common("TEXT");
    point(10, x(), y(), p);
    // Dividing and multiplying by 10 clears the fourth decimal: 23457 becomes 23450 and is written
    // 2.345.
    out_.real(40, random_.between(kUnit, 5 * kUnit) / 10 * 10, Precision::Trimmed);
    char value[64];
    switch (random_.below(5)) {
      case 0:
        std::snprintf(value, sizeof value, "LOT %d", static_cast<int>(random_.between(1, 999)));
        break;
      case 1:
        std::snprintf(value, sizeof value, "MH-%d IL %d.%02d", static_cast<int>(random_.between(1, 400)),
                      static_cast<int>(random_.between(80, 130)), static_cast<int>(random_.below(100)));
        break;
      case 2:
        std::snprintf(value, sizeof value, "%s", kStreets[random_.below(std::size(kStreets))]);
        break;
      case 3:
        std::snprintf(value, sizeof value, "RL %d.%03d", static_cast<int>(random_.between(90, 140)),
                      static_cast<int>(random_.below(1000)));
        break;
      default:
        std::snprintf(value, sizeof value, "150 PVC @ 1:%d", static_cast<int>(random_.between(40, 200)));
        break;
    }
    out_.pair(1, value);
    if (random_.below(3) == 0) out_.real(50, random_.between(0, 360 * kUnit - 1), p);
    // Code 72 with 1 means centred text, which is placed by a second point, so the two are written
    // together or not at all.
    if (random_.below(4) == 0) {
      out_.integer(72, 1);
      point(11, x(), y(), p);
    }
  }

  // A header with code 66 set to announce vertices, then 2 to 6 VERTEX entities and the closing
  // SEQEND, each with a handle of its own. The vertices and SEQEND share one layer, drawn
  // separately from the one that common() picks for the header.
  void writePolyline(Precision p) {
    common("POLYLINE");
    out_.integer(66, 1);
    point(10, 0, 0, Precision::OneDecimal);
    bool closed = random_.below(3) == 0;
    out_.integer(70, closed ? 1 : 0);
    std::int64_t vx = x(), vy = y();
    std::uint64_t count = 2 + random_.below(5);
    const char* layer = kLayers[random_.below(std::size(kLayers))].name;
    for (std::uint64_t i = 0; i < count; ++i) {
      out_.pair(0, "VERTEX");
      out_.handle(nextHandle_++);
      out_.pair(8, layer);
      point(10, vx, vy, p);
      // Each vertex is a step of at most 40 units from the last. The step after the final vertex
      // is drawn but not written; leaving it out would change the drawing for a given seed.
      vx = near(vx, 40 * kUnit);
      vy = near(vy, 40 * kUnit);
    }
    out_.pair(0, "SEQEND");
    out_.handle(nextHandle_++);
    out_.pair(8, layer);
  }

  void variable(const char* name) { out_.pair(9, name); }

  void writeHeader(std::uint64_t size) {
    out_.pair(0, "SECTION");
    out_.pair(2, "HEADER");
    variable("$ACADVER");
    out_.pair(1, "AC1009");
    variable("$INSBASE");
    point(10, 0, 0, Precision::OneDecimal);
    variable("$EXTMIN");
    point(10, -kFieldMargin, -kFieldMargin, Precision::OneDecimal);
    variable("$EXTMAX");
    point(10, kFieldWidth + 150 * kUnit, kFieldHeight + 150 * kUnit, Precision::OneDecimal);
    variable("$LIMMIN");
    // The limits are two-dimensional, so they bypass point(), which would add a code 30.
    out_.real(10, 0, Precision::OneDecimal);
    out_.real(20, 0, Precision::OneDecimal);
    variable("$LIMMAX");
    out_.real(10, kFieldWidth, Precision::OneDecimal);
    out_.real(20, kFieldHeight, Precision::OneDecimal);
    const std::pair<const char*, int> modes[] = {{"$ORTHOMODE", 0}, {"$REGENMODE", 1}, {"$FILLMODE", 1},
                                                 {"$QTEXTMODE", 0}, {"$MIRRTEXT", 1},  {"$DRAGMODE", 2}};
    for (const auto& [name, value] : modes) {
      variable(name);
      out_.integer(70, value);
    }
    variable("$LTSCALE");
    out_.real(40, kUnit, Precision::OneDecimal);
    variable("$TEXTSIZE");
    // Multiplying before dividing keeps the decimal in whole-number arithmetic: 250000 / 10 is
    // 25000, or 2.5.
    out_.real(40, 25 * kUnit / 10, Precision::Trimmed);
    variable("$TEXTSTYLE");
    out_.pair(7, "STANDARD");
    variable("$CLAYER");
    out_.pair(8, "0");
    variable("$CELTYPE");
    out_.pair(6, "BYLAYER");
    variable("$CECOLOR");
    out_.integer(62, 256);
    variable("$LUNITS");
    out_.integer(70, 2);
    variable("$LUPREC");
    out_.integer(70, 4);
    variable("$TDCREATE");
    // Given as text because real() carries four decimals and this value has nine. Being fixed, it
    // also keeps the output the same from run to run.
    out_.pair(40, "2459714.438115277");
    variable("$TDUPDATE");
    out_.pair(40, "2459714.438115277");
    variable("$HANDLING");
    out_.integer(70, 1);
    // Larger than any handle the drawing can use: no entity is written in under 16 bytes.
    variable("$HANDSEED");
    // An upper estimate, since the header comes before any handle is given out. For a size of
    // 10,000,000 it is 625,000 + 256; the 0x100 covers the start at 0x20 and the 14 table entries.
    out_.handle(size / 16 + 0x100);
    out_.pair(0, "ENDSEC");
  }

  // The count must equal the number of tableEntry calls that follow, and the caller closes the
  // table with ENDTAB; neither is checked.
  void tableStart(const char* name, int count) {
    out_.pair(0, "TABLE");
    out_.pair(2, name);
    out_.integer(70, count);
  }

  // Writes only the start that entries have in common; the caller adds the codes special to the
  // kind.
  void tableEntry(const char* kind, const char* name) {
    out_.pair(0, kind);
    out_.handle(nextHandle_++);
    out_.pair(2, name);
    out_.integer(70, 0);
  }

  void writeTables() {
    out_.pair(0, "SECTION");
    out_.pair(2, "TABLES");
    tableStart("VPORT", 1);
    tableEntry("VPORT", "*ACTIVE");
    point(10, 0, 0, Precision::OneDecimal);
    out_.real(11, kUnit, Precision::OneDecimal);
    out_.real(21, kUnit, Precision::OneDecimal);
    out_.real(12, kFieldWidth / 2, Precision::OneDecimal);
    out_.real(22, kFieldHeight / 2, Precision::OneDecimal);
    out_.real(40, kFieldHeight, Precision::OneDecimal);
    // The whole-number division gives 17777, written 1.7777.
    out_.real(41, 16 * kUnit / 9, Precision::Trimmed);
    out_.pair(0, "ENDTAB");
    tableStart("LTYPE", 2);
    tableEntry("LTYPE", "CONTINUOUS");
    out_.pair(3, "Solid line");
    out_.integer(72, 65);
    out_.integer(73, 0);
    out_.real(40, 0, Precision::OneDecimal);
    tableEntry("LTYPE", "DASHED");
    out_.pair(3, "__ __ __ __ __ __ __ __");
    out_.integer(72, 65);
    // Two pattern elements follow as code 49, a dash of 0.5 and a gap of 0.25, and code 40 holds
    // their sum, 0.75. The three have to change together.
    out_.integer(73, 2);
    out_.real(40, 75 * kUnit / 100, Precision::Trimmed);
    out_.real(49, 5 * kUnit / 10, Precision::Trimmed);
    out_.real(49, -25 * kUnit / 100, Precision::Trimmed);
    out_.pair(0, "ENDTAB");
    tableStart("LAYER", static_cast<int>(std::size(kLayers)));
    for (const Layer& layer : kLayers) {
      tableEntry("LAYER", layer.name);
      out_.integer(62, layer.colour);
      // The string_view makes this a comparison of characters; two const char pointers would
      // compare addresses.
      out_.pair(6, layer.name == std::string_view("FENCES") ? "DASHED" : "CONTINUOUS");
    }
    out_.pair(0, "ENDTAB");
    tableStart("STYLE", 1);
    tableEntry("STYLE", "STANDARD");
    out_.real(40, 0, Precision::OneDecimal);
    out_.real(41, kUnit, Precision::OneDecimal);
    out_.real(50, 0, Precision::OneDecimal);
    out_.integer(71, 0);
    out_.real(42, 25 * kUnit / 10, Precision::Trimmed);
    out_.pair(3, "txt");
    out_.pair(4, "");
    out_.pair(0, "ENDTAB");
    out_.pair(0, "ENDSEC");
  }

  // Block definitions hold entities too; they stand before the entities section, where the
  // converter does not look.
  void writeBlocks() {
    out_.pair(0, "SECTION");
    out_.pair(2, "BLOCKS");
    for (const char* name : kBlocks) {
      out_.pair(0, "BLOCK");
      out_.pair(8, "0");
      out_.pair(2, name);
      out_.integer(70, 0);
      point(10, 0, 0, Precision::OneDecimal);
      out_.pair(3, name);
      // Each block has the same contents: a circle of radius 1.5 around the base point and a line
      // through it from -1 to 1.
      out_.pair(0, "CIRCLE");
      out_.pair(8, "0");
      point(10, 0, 0, Precision::OneDecimal);
      out_.real(40, 15 * kUnit / 10, Precision::Trimmed);
      out_.pair(0, "LINE");
      out_.pair(8, "0");
      point(10, -kUnit, 0, Precision::OneDecimal);
      point(11, kUnit, 0, Precision::OneDecimal);
      out_.pair(0, "ENDBLK");
      out_.pair(8, "0");
    }
    out_.pair(0, "ENDSEC");
  }

  DxfWriter& out_;
  Random& random_;
  // Shared by table entries and entities and raised at every use, so no two of them get the same
  // handle.
  std::uint64_t nextHandle_ = 0x20;
};

// Takes digits and at most one suffix letter: 10M gives 10,000,000, while 10MB or an empty number
// is refused. On failure size keeps its old value.
bool parseSize(const char* text, std::uint64_t& size) {
  char* end = nullptr;
  // strtoull sets errno when the number is too large but does not clear it otherwise, so an older
  // error would look like an overflow.
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return false;
  std::uint64_t scale = 1;
  if (*end == 'K' || *end == 'k') scale = 1000, ++end;
  else if (*end == 'M' || *end == 'm') scale = 1000 * 1000, ++end;
  else if (*end == 'G' || *end == 'g') scale = 1000 * 1000 * 1000, ++end;
  if (*end != '\0') return false;
  size = value * scale;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t size = 0;
  std::uint64_t seed = 1;
  // The argument count is tested first, so argv is read only where it has an entry. The seed goes
  // through parseSize as well: 2K means 2000.
  if (argc < 3 || argc > 4 || !parseSize(argv[1], size) || (argc == 4 && !parseSize(argv[3], seed))) {
    std::fprintf(stderr, "usage: make_drawing SIZE[K|M|G] OUTPUT|- [SEED]\n");
    return 2;
  }
  int fd = 1;
  if (std::strcmp(argv[2], "-") != 0) {
    fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror(argv[2]);
      return 1;
    }
  }
  Random random(seed);
  {
    // The inner block ends the writer before close below, because its destructor writes the last
    // partial block.
    DxfWriter out(fd, random);
    DrawingMaker(out, random).write(size);
  }
  // Checked because some file systems report a failed write only at close.
  if (fd != 1 && ::close(fd) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
