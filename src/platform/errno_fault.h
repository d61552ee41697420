#pragma once

#include <string>

#include "platform/file_system.h"

namespace quilmar::platform {

// The one table from errno to the fault classes of the file services.
Fault faultFromErrno(int error);

// The fault of a failed open, create or stat of `path`: as faultFromErrno, except that a missing
// entry whose directory does not exist (or is no directory) is PathNotFound rather than NotFound.
Fault faultForPath(int error, const std::string& path);

}  // namespace quilmar::platform
