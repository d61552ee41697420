#pragma once

#include "platform/file_system.h"
#include "services/text_file.h"

namespace quilmar {

// The failure numbers of the file services for each fault class of the platform, one table per
// operation. Failures of the device itself (a missing medium, a write-protected one) give the
// same number in every operation.

// The number of a failure of the device itself, or 0 when `fault` is none.
int deviceFailureNumber(platform::Fault fault);
// Opening an existing file in `mode`.
int openFailureNumber(platform::Fault fault, FileMode mode);
// Creating the missing file of a `Write` open.
int createFailureNumber(platform::Fault fault);
// A refused read, write, cut or close. StorageFull is the disk-full case (61), which also
// releases the channel.
int transferFailureNumber(platform::Fault fault, bool characterDevice);

}  // namespace quilmar
