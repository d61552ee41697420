#pragma once

#include <string>
#include <string_view>

namespace quilmar {

// A drawing text as a Pascal string literal: apostrophes doubled, every byte below 32 written
// outside the quotes as #N, always opening and closing with an apostrophe. "IT'S" gives
// 'IT''S'; A, byte 10, B gives 'A'#10'B'; the empty text gives ''. Bytes 32 to 255 other than
// the apostrophe are copied unchanged, so the drawing can never end the literal early.
std::string pascalLiteral(std::string_view text);

}  // namespace quilmar
