#pragma once

#include <string_view>

namespace quilmar::platform {

// The symbol of each byte in code page 437, in UTF-8, so that every byte the screen shows takes
// one cell and none reaches the terminal as a control: 0 and 255 are blanks, 1 to 31 and 127
// the classic symbols (smiley, card suits, arrows...), 128 to 254 the accented letters, box
// drawing and Greek letters of the code page.
std::string_view cp437Glyph(unsigned char byte);

}  // namespace quilmar::platform
