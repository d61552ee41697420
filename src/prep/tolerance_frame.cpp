/*
 * Turns a TOLERANCE's text into rows of fields and draws them through the pen as text runs in
 * closed boxes. The text is decoded first, then split into lines and fields, and each field is
 * stripped of its font codes. Layout works in the frame's own axes, x along the rows and y up,
 * which place() maps to the drawing.
 */
#include "prep/tolerance_frame.h"

#include <cmath>

#include "prep/arrowhead.h"
#include "prep/text_strokes.h"

namespace quilmar::prep {
namespace {

constexpr double kRowHeightPerTextHeight = 2;
constexpr char32_t kDiameterSign = U'\u2300';
constexpr char32_t kGdtDiameter = U'n';

// Empty parts are kept, so "a%%v%%vb" gives "a", "" and "b", and an empty text gives one empty
// part. The parts are views into the text, which must outlive them.
std::vector<std::u32string_view> split(std::u32string_view text, std::u32string_view separator) {
  std::vector<std::u32string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    parts.push_back(text.substr(at, next == std::u32string_view::npos ? next : next - at));
    if (next == std::u32string_view::npos) return parts;
    at = next + separator.size();
  }
}

// A field without its font switches: {\Fgdt;x} gives the symbol x, other \X...; codes and
// the braces go.
std::u32string plainField(std::u32string_view field) {
  std::u32string out;
  bool gdt = false;
  for (std::size_t k = 0; k < field.size(); ++k) {
    const char32_t c = field[k];
    if (c == U'{') continue;
    if (c == U'}') {
      gdt = false;
      continue;
    }
    if (c == U'\\' && k + 1 < field.size()) {
      const std::size_t end = field.find(U';', k);
      // A code with no closing semicolon drops the rest of the field.
      if (end == std::u32string_view::npos) break;
      const std::u32string_view code = field.substr(k + 1, end - k - 1);
      // The code is held without its backslash and semicolon, as in "Fgdt". A code that is not a
      // GDT font switch turns the symbol reading off again.
      gdt = code.size() >= 4 && (code[0] == U'F' || code[0] == U'f') &&
            (code.substr(1, 3) == U"gdt" || code.substr(1, 3) == U"GDT");
      k = end;
      continue;
    }
    out += gdt && c == kGdtDiameter ? kDiameterSign : c;
  }
  return out;
}

}  // namespace

std::vector<std::vector<std::u32string>> toleranceRows(std::u32string_view text) {
  std::vector<std::vector<std::u32string>> rows;
  for (const std::u32string_view line : split(text, U"^J")) {
    std::vector<std::u32string> fields;
    for (const std::u32string_view field : split(line, U"%%v")) fields.push_back(plainField(field));
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    // A line with no fields left adds no row, so the rows below it move up.
    if (!fields.empty()) rows.push_back(std::move(fields));
  }
  return rows;
}

bool drawToleranceFrame(const Entity& tolerance, const DimensionStyle& style,
                        const TextEncoding& encoding, Pen& pen) {
  const auto rows = toleranceRows(decodeText(tolerance.text(1), encoding));
  if (rows.empty()) return false;
  Vec2 along = unitOf({tolerance.number(11, 1), tolerance.number(21, 0)});
  // With a zero direction place() would put every point at the origin.
  if (along.x == 0 && along.y == 0) along = {1, 0};
  const Vec2 up{-along.y, along.x};
  const Vec2 origin{tolerance.number(10), tolerance.number(20)};
  const double height = style.scaled(style.textHeight);
  const double gap = style.scaled(style.textGap);
  const double rowHeight = kRowHeightPerTextHeight * height;
  auto place = [&](double x, double y) { return origin + x * along + y * up; };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Row 0 is centred on the insertion point and the others hang below it. With a text height of
    // 5 rows are 10 high: row 0 spans 5 to -5, row 1 spans -5 to -15.
    const double top = rowHeight / 2 - static_cast<double>(r) * rowHeight;
    const double bottom = top - rowHeight;
    double left = 0;
    for (const std::u32string& field : rows[r]) {
      TextRun run;
      run.text = field;
      run.height = height;
      run.rotationDegrees = std::atan2(along.y, along.x) * 180 / kPi;
      // Equal space is left under the baseline and above the text height: 2.5 each for a height of
      // 5 in a row of 10.
      run.insertion = place(left + gap, bottom + (rowHeight - height) / 2);
      // The run's height must be set before it is measured. An empty field still gets a box two
      // gaps wide.
      const double right = left + 2 * gap + (field.empty() ? 0 : textWidth(run));
      if (!field.empty()) pen.text(run);
      const Vec2 box[] = {place(left, bottom), place(right, bottom), place(right, top),
                          place(left, top)};
      pen.polyline(box, true);
      left = right;
    }
  }
  return true;
}

}  // namespace quilmar::prep
