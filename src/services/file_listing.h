#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "services/console_output.h"

namespace quilmar {

// The drawing listing, on a file system without drive letters: the current directory as drive
// C:, the entries matching `pattern` (hidden ones and those starting with a dot left out) by their
// short names (upper-cased, or the alias of a name a short name cannot hold) and sorted, as many
// to a row of `columns` as fit, and the free space. May raise 53
// (nothing matches), 64 or 68 (no current directory, or it cannot be listed).
void showListing(platform::FileSystem& files, std::string_view pattern, ConsoleOutput& output,
                 int columns);

// The pieces of the listing.

// Whether `name` matches the wildcard `pattern`, letters of either case alike. Name and pattern
// are split at their last dot; in each part "*" matches the rest of it and "?" one byte (or
// nothing at the part's end). A pattern without a dot matches names without an extension.
bool matchesPattern(std::string_view name, std::string_view pattern);

// One entry in its 18 columns: name part padded to 8, dot and extension padded to 4 (4 blanks
// without an extension), then "<DIR> " or 6 blanks. Longer parts are shown whole.
std::string listingEntry(std::string_view name, bool isDirectory);

// The current directory as drive C: "/home/ana/WORK" gives "C:\home\ana\WORK", "/" gives "C:\".
std::string directoryLine(std::string_view posixDirectory);

}  // namespace quilmar
