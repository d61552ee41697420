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

class DosLines {
 public:
  explicit DosLines(std::string& out) : out_(out) {}

  // An entity's code 0 and kind lines, as one text.
  void start(std::string_view lines) { out_ += lines; }
  void pair(int code, std::string_view value) {
    line(kCodeTexts[code]);
    line(value);
  }
  // The code and value lines in one append where the value's text is short.
  void number(int code, const Number& value) {
    std::array<char, kCodeWidth + 2 * kLineEnd.size() + kLongestShortDecimal> text{};
    char* at = std::copy_n(kCodeTexts[code].data(), kCodeWidth, text.data());
    at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
    if (char* end = writeShortDecimalText(at, value)) {
      end = std::copy(kLineEnd.begin(), kLineEnd.end(), end);
      out_.append(text.data(), end);
      return;
    }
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

struct EntityWriter {
  DosLines& out;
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
  DosLines lines(out);
  std::visit(EntityWriter{lines}, shape);
}

std::string writeDosDrawing(const std::vector<Shape>& shapes) {
  std::string text = dosHead(extentsOf(shapes));
  text.reserve(64 * shapes.size() + 256);
  for (const Shape& shape : shapes) appendDosEntity(text, shape);
  text += kDosTail;
  return text;
}

}  // namespace quilmar::prep
