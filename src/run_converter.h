#pragma once

#include "platform/file_system.h"
#include "services/console.h"
#include "services/run_error.h"

namespace quilmar {

struct RunOutcome {
  int exitStatus;
  RunError::EndCause endCause;
};

// The whole program over a file system and a console built by the caller (main builds the
// POSIX ones; tests and fuzz targets hand in doubles): the text files, the failure frame and
// the conversion wired together, with SIGINT and SIGPIPE ignored while it runs.
RunOutcome runConverter(platform::FileSystem& fileSystem, Console& console);

}  // namespace quilmar
