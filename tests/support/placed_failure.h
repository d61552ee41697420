#pragma once

#include <cstdint>

#include "dos_rules/run_failure.h"

namespace quilmar {

// A failure that has its whole location already, area included, as no run's call gives one.
struct PlacedFailure {
  static RunFailure make(FailureKind kind, std::uint8_t number, Location location) {
    RunFailure failure(kind, number);
    failure.location_ = location;
    failure.hasSite_ = true;
    return failure;
  }
};

}  // namespace quilmar
