#pragma once

#include <string>

#include "platform/file_system.h"
#include "services/file_name.h"

namespace quilmar {

// The POSIX path that `name` opens. When its path exists as written, that path. Otherwise each
// component of the typed part is looked up in its directory without regard to ASCII letter case:
// an exact match wins, else the first match in byte order, else the name whose short alias it is
// (short_alias.h). From the first component that matches
// nothing on, the path stays as written (so a new file gets the upper-cased name).
std::string resolvePath(platform::FileSystem& files, const CompletedName& name);

}  // namespace quilmar
