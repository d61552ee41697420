// Glyphs of the stroke font set in a row: how wide a row of code page 437 bytes is, and its
// strokes placed through a map from font units (origin at the row's left end on the baseline).
#pragma once

#include <string_view>
#include <vector>

#include "prep/geometry.h"

namespace quilmar::prep {

using Strokes = std::vector<std::vector<Vec2>>;

// Font units from the first glyph's left side to the end of the last one's advance.
double rowAdvance(std::string_view cp437);

// Appends the row's strokes, each point taken from font units through `fontToRun`.
void appendRow(std::string_view cp437, const Affine& fontToRun, Strokes& out);

}  // namespace quilmar::prep
