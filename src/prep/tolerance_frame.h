// TOLERANCE (a feature control frame): rows of boxed fields. Code 1 holds the rows, separated
// by ^J, each row's fields separated by %%v; {\Fgdt;c} names a symbol of the GDT font.
#pragma once

#include <string>
#include <vector>

#include "prep/dimension_style.h"
#include "prep/drawing.h"
#include "prep/pen.h"
#include "prep/text_codes.h"

namespace quilmar::prep {

// The rows and their fields, font switches resolved: the diameter symbol (gdt n) as the
// diameter sign, the other symbols as their letters. Empty fields are kept, so a frame's cells
// line up as written.
std::vector<std::vector<std::u32string>> toleranceRows(std::u32string_view text);

// The insertion point (10) is the left end of the first row, halfway up; the rows run along
// the direction of code 11, each twice the style's text height high, each field boxed with
// the style's text gap on either side. False when the text holds no field.
bool drawToleranceFrame(const Entity& tolerance, const DimensionStyle& style,
                        const TextEncoding& encoding, Pen& pen);

}  // namespace quilmar::prep
