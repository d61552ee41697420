/*
 * Sets a row of bytes glyph by glyph, moving a pen position along by each glyph's advance in font
 * units, and maps points to the run only on output. All three functions sum the same advances,
 * which keeps widths, strokes and decoration lines in step.
 */
#include "prep/text_layout.h"

#include <algorithm>

#include "prep/stroke_font.h"
#include "prep/text_codes.h"

namespace quilmar::prep {
namespace {

// Where each line runs, in font units from the baseline: a fifth of a capital beyond the
// capitals' box, as the reference renderer draws them.
struct DecorationLine {
  Decoration bit;
  double y;
};
constexpr DecorationLine kDecorationLines[] = {
    {kUnderline, -kFontCapHeight / 5},
    {kOverline, kFontCapHeight * 6 / 5},
    {kStrikeThrough, kFontCapHeight / 2},
};

}  // namespace

double rowAdvance(std::string_view cp437) {
  double advance = 0;
  for (char c : cp437) advance += glyphFor(static_cast<unsigned char>(c)).advance;
  return advance;
}

void appendRow(std::string_view cp437, const Affine& fontToRun, Strokes& out) {
  double x = 0;
  for (char c : cp437) {
    const Glyph glyph = glyphFor(static_cast<unsigned char>(c));
    for (std::vector<Vec2>& stroke : glyphStrokes(glyph, {x, 0})) {
      for (Vec2& p : stroke) p = fontToRun.apply(p);
      out.push_back(std::move(stroke));
    }
    x += glyph.advance;
  }
}

void appendDecorations(std::string_view cp437, std::span<const unsigned char> decorations,
                       const Affine& fontToRun, Strokes& out) {
  // Empty decorations give a size of 0, and so no lines.
  const std::size_t size = std::min(cp437.size(), decorations.size());
  for (const DecorationLine& line : kDecorationLines) {
    double x = 0;
    double from = 0;
    bool drawing = false;
    // Runs one step past the last byte, where nothing is marked, to close a line that reaches the
    // row's end. With three advances of 10 and the last two bytes marked, from is 10 and the line
    // is added at i = 3, ending at x = 30.
    for (std::size_t i = 0; i <= size; ++i) {
      const bool marked = i < size && (decorations[i] & line.bit) != 0;
      if (marked && !drawing) from = x;
      if (!marked && drawing && x > from)
        out.push_back({fontToRun.apply({from, line.y}), fontToRun.apply({x, line.y})});
      drawing = marked;
      if (i < size) x += glyphFor(static_cast<unsigned char>(cp437[i])).advance;
    }
  }
}

}  // namespace quilmar::prep
