#pragma once

#include <array>
#include <string_view>

namespace quilmar {

// The fixed text of the generated program around the drawing statements. The header's first
// line, "program " + identifier + ";", comes before these lines.
extern const std::array<std::string_view, 19> kHeaderAfterProgramLine;
extern const std::array<std::string_view, 8> kTrailer;

}  // namespace quilmar
