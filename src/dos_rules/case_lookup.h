#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmar {

// Whether two names are the same but for ASCII letter case.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b);

// The entry of a folder that `component` (an upper-cased name) opens when no entry is called
// that exactly: the first in byte order of those equal to it ignoring ASCII case. An entry
// called `component` itself wins. Nothing when no entry matches.
std::optional<std::string> caseLookup(const std::vector<std::string>& entries,
                                      std::string_view component);

}  // namespace quilmar
