#pragma once

#include <string_view>

#include "services/run_failure.h"
#include "services/text_file.h"

namespace quilmar {

// Opening a device-form name ("LPT1:", "com1:9600,N,8,1"; see isDeviceForm) in `mode`: 0 when
// the open is accepted, else the failure number (54, 64 or 68).
Failure deviceOpenFailure(std::string_view name, FileMode mode);

}  // namespace quilmar
