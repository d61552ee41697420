#include "dos_rules/run_failure.h"

#include <cstdint>

namespace quilmar {

namespace {

// The code area of this run: taken from where the program was loaded, so it may change between
// runs (address-space randomisation) while the offsets do not.
std::uint16_t runArea() {
  const auto address = reinterpret_cast<std::uintptr_t>(&runArea);
  return static_cast<std::uint16_t>(address >> 12);
}

}  // namespace

Location RunFailure::location() const { return hasSite_ ? location_ : Location{runArea(), 0}; }

void RunFailure::locateAt(std::uint16_t offset) {
  if (hasSite_) return;
  location_ = Location{runArea(), offset};
  hasSite_ = true;
}

void raiseFailure(Failure failure) {
  throw RunFailure(FailureKind::Numbered, static_cast<std::uint8_t>(failure));
}

void raiseBreak() { throw RunFailure(FailureKind::Break, 0); }

}  // namespace quilmar
