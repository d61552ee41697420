#pragma once

#include <cstdint>
#include <new>
#include <source_location>

#include "services/run_failure.h"

namespace quilmar {

// The offset of a call site: a 16-bit digest of file, line and column, the same in every run.
std::uint16_t callSiteOffset(const std::source_location& site);

// Runs `service` for the conversion's call at `site`. A failure that leaves the service without
// a site of its own is located there; one that has a site already keeps it. Running out of
// memory inside the service is the failure "Out of memory", located the same way. Nothing is
// recorded on the way in, so a call that does not fail pays nothing for its place.
template <typename Service>
decltype(auto) callFrom(const std::source_location& site, Service&& service) {
  try {
    return service();
  } catch (RunFailure& failure) {
    failure.locateAt(site);
    throw;
  } catch (const std::bad_alloc&) {
    RunFailure failure(FailureKind::Numbered, static_cast<std::uint8_t>(Failure::OutOfMemory));
    failure.locateAt(site);
    throw failure;
  }
}

}  // namespace quilmar
