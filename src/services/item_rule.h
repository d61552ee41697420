#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilmar {

// The one item of a typed line: leading blanks, tabs and line feeds skipped; a quoted item up
// to the closing quote (or the end of the line), after which only blanks, tabs and line feeds
// may follow; otherwise everything up to the end of the line less its trailing blanks. Nothing
// when the line holds a second item (a comma outside quotes) or text after a closing quote.
// Every byte of the item is kept as typed.
std::optional<std::string> takeItem(std::string_view line);

}  // namespace quilmar
