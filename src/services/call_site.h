#pragma once

#include <cstdint>
#include <source_location>

#include "services/run_failure.h"

namespace quilmar {

namespace detail {
// Only the call site is kept on the hot path; its offset is worked out when a failure is raised.
inline std::source_location gCallSite;
}  // namespace detail

// The conversion records its call site before every service call, so that a failure raised
// however deep inside a service is located at the conversion's call.
inline void enterCallSite(const std::source_location& site) { detail::gCallSite = site; }
Location currentCallSite();

// The offset of a call site: a 16-bit digest of file, line and column, the same in every run.
std::uint16_t callSiteOffset(const std::source_location& site);

}  // namespace quilmar
