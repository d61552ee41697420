#pragma once

#include "dos_rules/run_failure.h"

namespace quilmar {

// The number of the failure that `operation` raises; 0 when it returns.
int failureOf(auto&& operation) {
  try {
    operation();
  } catch (const RunFailure& failure) {
    return failure.number();
  }
  return 0;
}

}  // namespace quilmar
