/*
 * Looks up a character's glyph in the font tables and turns its points into polylines. Both
 * lookups end in the byte table, code points going through toCp437 first, and glyphStrokes works
 * on the span the lookup returns.
 */
#include "prep/stroke_font.h"

#include <string>

#include "prep/text_codes.h"

namespace quilmar::prep {

Glyph glyphFor(unsigned char cp437) {
  const GlyphEntry* entry = &kGlyphEntries[cp437];
  // An advance of 0 marks a byte without a glyph.
  if (entry->advance == 0) entry = &kGlyphEntries[static_cast<unsigned char>('?')];
  return {static_cast<double>(entry->advance), {kGlyphPoints + entry->first, entry->count}};
}

Glyph glyphFor(char32_t codePoint) {
  // Empty for control characters, which toCp437 drops.
  const std::string bytes = toCp437(std::u32string_view(&codePoint, 1));
  return glyphFor(bytes.empty() ? static_cast<unsigned char>('?')
                                : static_cast<unsigned char>(bytes.front()));
}

std::vector<std::vector<Vec2>> glyphStrokes(const Glyph& glyph, Vec2 origin) {
  std::vector<std::vector<Vec2>> strokes;
  std::vector<Vec2> stroke;
  for (const GlyphPoint& p : glyph.points) {
    if (p.x == kPenUp) {
      if (stroke.size() >= 2) strokes.push_back(std::move(stroke));
      // Gives the moved-from vector a known empty state before reuse, and discards a stroke of
      // fewer than two points.
      stroke.clear();
      continue;
    }
    stroke.push_back(origin + Vec2{static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  return strokes;
}

}  // namespace quilmar::prep
