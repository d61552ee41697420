#include "prep/dos_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "prep/extents.h"
#include "prep/number_format.h"

namespace quilmar::prep {
namespace {

constexpr int kCodeWidth = 3;
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kFewestWideCode = 100;

// A group code right-justified in three characters, as the converter compares it.
class CodeTexts {
 public:
  constexpr CodeTexts() {
    for (int code = 0; code < kFewestWideCode; ++code) {
      auto& text = texts_[static_cast<std::size_t>(code)];
      text = {' ', code < 10 ? ' ' : static_cast<char>('0' + code / 10),
              static_cast<char>('0' + code % 10)};
    }
  }
  std::string_view operator[](int code) const {
    return {texts_[static_cast<std::size_t>(code)].data(), kCodeWidth};
  }

 private:
  std::array<std::array<char, kCodeWidth>, kFewestWideCode> texts_{};
};

constexpr CodeTexts kCodeTexts;

// The lines into a string, whatever their length.
class DosLines {
 public:
  explicit DosLines(std::string& out) : out_(out) {}

  // An entity's code 0 and kind lines, as one text.
  void start(std::string_view lines) { out_ += lines; }
  void pair(int code, std::string_view value) {
    line(kCodeTexts[code]);
    line(value);
  }
  void number(int code, const Number& value) {
    line(kCodeTexts[code]);
    appendDecimalText(out_, value);
    out_ += kLineEnd;
  }
  void point(int xCode, const Point2& p) {
    number(xCode, p.x);
    number(xCode + 10, p.y);
  }

 private:
  void line(std::string_view text) {
    out_ += text;
    out_ += kLineEnd;
  }
  std::string& out_;
};

// Room for an entity of six numbers with short texts, or a short TEXT.
constexpr std::size_t kShortEntityRoom = 512;
constexpr std::size_t kNumberLinesRoom = kCodeWidth + 2 * kLineEnd.size() + kLongestShortDecimal;

// The same lines into a buffer on the stack, appended at once: false (what is written left
// unused) as soon as a line does not fit or a number needs the exact conversions.
class ShortDosLines {
 public:
  void start(std::string_view lines) { put(lines); }
  void pair(int code, std::string_view value) {
    put(kCodeTexts[code]);
    put(kLineEnd);
    put(value);
    put(kLineEnd);
  }
  void number(int code, const Number& value) {
    if (!fits_ || room() < kNumberLinesRoom) {
      fits_ = false;
      return;
    }
    put(kCodeTexts[code]);
    put(kLineEnd);
    char* const end = writeShortDecimalText(at_, value);
    if (end == nullptr) {
      fits_ = false;
      return;
    }
    at_ = end;
    put(kLineEnd);
  }
  void point(int xCode, const Point2& p) {
    number(xCode, p.x);
    number(xCode + 10, p.y);
  }
  bool fits() const { return fits_; }
  std::string_view text() const { return {text_.data(), static_cast<std::size_t>(at_ - text_.data())}; }

 private:
  std::size_t room() const { return static_cast<std::size_t>(text_.data() + text_.size() - at_); }
  void put(std::string_view piece) {
    if (!fits_ || room() < piece.size()) {
      fits_ = false;
      return;
    }
    at_ = std::copy(piece.begin(), piece.end(), at_);
  }
  std::array<char, kShortEntityRoom> text_;  // written before it is read
  char* at_ = text_.data();
  bool fits_ = true;
};

template <typename Lines>
struct EntityWriter {
  Lines& out;
  void operator()(const LineShape& s) const {
    out.start("  0\r\nLINE\r\n");
    out.point(10, s.from);
    out.point(11, s.to);  // 21 completes
  }
  void operator()(const CircleShape& s) const {
    out.start("  0\r\nCIRCLE\r\n");
    out.point(10, s.centre);
    out.number(40, s.radius);
  }
  void operator()(const ArcShape& s) const {
    out.start("  0\r\nARC\r\n");
    out.point(10, s.centre);
    out.number(40, s.radius);
    out.number(50, s.startDegrees);
    out.number(51, s.endDegrees);
  }
  void operator()(const TextShape& s) const {
    out.start("  0\r\nTEXT\r\n");
    out.point(10, s.at);
    out.pair(1, s.bytes);
  }
  void operator()(const SolidShape& s) const {
    out.start("  0\r\nSOLID\r\n");
    out.point(10, s.a);
    out.point(11, s.b);
    out.point(12, s.c);
  }
  void operator()(const PointShape& s) const {
    out.start("  0\r\nPOINT\r\n");
    out.point(10, s.at);
  }
};

}  // namespace

std::string dosHead(const Extents& box) {
  std::string text;
  DosLines out(text);
  out.pair(0, "SECTION");
  out.pair(2, "HEADER");
  out.pair(9, "$ACADVER");
  out.pair(1, "AC1009");
  out.pair(9, "$DWGCODEPAGE");  // the texts' bytes, for the CAD programs that open it too
  out.pair(3, "dos437");
  out.pair(9, "$EXTMIN");
  out.point(10, computedPoint(box.minX, box.minY));
  out.pair(9, "$EXTMAX");
  out.point(10, computedPoint(box.maxX, box.maxY));
  out.pair(0, "ENDSEC");
  out.pair(0, "SECTION");
  out.pair(2, "ENTITIES");
  return text;
}

void appendDosEntity(std::string& out, const Shape& shape) {
  ShortDosLines shortLines;
  std::visit(EntityWriter<ShortDosLines>{shortLines}, shape);
  if (shortLines.fits()) {
    out += shortLines.text();
    return;
  }
  DosLines lines(out);
  std::visit(EntityWriter<DosLines>{lines}, shape);
}

std::string writeDosDrawing(const std::vector<Shape>& shapes) {
  std::string text = dosHead(extentsOf(shapes));
  text.reserve(64 * shapes.size() + 256);
  for (const Shape& shape : shapes) appendDosEntity(text, shape);
  text += kDosTail;
  return text;
}

}  // namespace quilmar::prep
