#include "prep/text_layout.h"

#include "prep/stroke_font.h"

namespace quilmar::prep {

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

}  // namespace quilmar::prep
