// The stroke font texts are drawn with: a simplex sans-serif covering printable ASCII and the
// letters and signs of code page 437, looked up by code page 437 byte or by code point.
#pragma once

#include <span>
#include <vector>

#include "prep/geometry.h"
#include "prep/stroke_font_data.h"

namespace quilmar::prep {

// Font units: a capital letter is this high; a text's height is the height of its capitals.
inline constexpr double kFontCapHeight = 42;
// How far the descenders reach below the baseline, in font units (the text's "bottom").
inline constexpr double kFontDescent = 14;

struct Glyph {
  double advance = 0;  // font units to the next glyph's left side
  std::span<const GlyphPoint> points;  // strokes separated by kPenUp
};

// The byte's glyph; a byte the font lacks (a control byte, a box-drawing piece) is drawn as '?'.
Glyph glyphFor(unsigned char cp437);
Glyph glyphFor(char32_t codePoint);

// The glyph's strokes as polylines in font units, moved by `origin`.
std::vector<std::vector<Vec2>> glyphStrokes(const Glyph& glyph, Vec2 origin = {});

}  // namespace quilmar::prep
