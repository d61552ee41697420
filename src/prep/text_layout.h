// Glyphs of the stroke font set in a row: how wide a row of code page 437 bytes is, and its
// strokes placed through a map from font units (origin at the row's left end on the baseline).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "prep/geometry.h"

namespace quilmar::prep {

using Strokes = std::vector<std::vector<Vec2>>;

// Font units from the first glyph's left side to the end of the last one's advance.
double rowAdvance(std::string_view cp437);

// Appends the row's strokes, each point taken from font units through `fontToRun`.
void appendRow(std::string_view cp437, const Affine& fontToRun, Strokes& out);

// Appends the lines of the row's decorations (Decoration bits, one per byte): each a line
// along the glyphs' advances that carry it, under the baseline, over the capitals or through
// their middle.
void appendDecorations(std::string_view cp437, std::span<const unsigned char> decorations,
                       const Affine& fontToRun, Strokes& out);

}  // namespace quilmar::prep
