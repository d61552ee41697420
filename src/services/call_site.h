#pragma once

#include <cstdint>
#include <new>

#include "services/place.h"
#include "dos_rules/run_failure.h"

namespace quilmar {

// Runs `service` for the conversion's call at `place`. A failure that leaves the service without
// a place of its own is located there; one that has a place already keeps it. Running out of
// memory inside the service is the failure "Out of memory", located the same way. Nothing is
// recorded on the way in, so a call that does not fail pays nothing for its place.
template <typename Service>
decltype(auto) callFrom(Place place, Service&& service) {
  try {
    return service();
  } catch (RunFailure& failure) {
    failure.locateAt(place.offset);
    throw;
  } catch (const std::bad_alloc&) {
    RunFailure failure(FailureKind::Numbered, static_cast<std::uint8_t>(Failure::OutOfMemory));
    failure.locateAt(place.offset);
    throw failure;
  }
}

}  // namespace quilmar
