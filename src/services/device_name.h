#pragma once

#include <optional>
#include <string_view>

#include "dos_rules/run_failure.h"
#include "services/text_file.h"

namespace quilmar {

enum class DeviceWord { Kybd, Scrn, Cons, Com1, Com2, Lpt1, Lpt2, Lpt3, Pipe };

// The device word that the first four bytes of `name` are, in either case, or nothing.
std::optional<DeviceWord> deviceWordOf(std::string_view name);

// Opening a device-form name ("LPT1:", "com1:9600,N,8,1"; see isDeviceForm) in `mode`: 0 when
// the open is accepted, else the failure number (54, 64 or 68).
Failure deviceOpenFailure(std::string_view name, FileMode mode);

}  // namespace quilmar
