#pragma once

#include "platform/file_system.h"
#include "dos_rules/run_failure.h"
#include "services/text_file.h"

namespace quilmar {

// The failure numbers of the file services for each fault class of the platform, one table per
// operation. Failures of the device itself (a missing medium, a write-protected one) give the
// same number in every operation.

// The failure of the device itself, or Failure::None when `fault` is none.
Failure deviceFailureNumber(platform::Fault fault);
// Opening an existing file in `mode`.
Failure openFailureNumber(platform::Fault fault, FileMode mode);
// Creating the missing file of a `Write` open.
Failure createFailureNumber(platform::Fault fault);
// A refused read, write, cut or close. StorageFull is the disk-full case, which also
// releases the channel.
Failure transferFailureNumber(platform::Fault fault, bool characterDevice);

}  // namespace quilmar
