#include "services/run_failure.h"

#include <cstdint>

#include "services/call_site.h"

namespace quilmar {

namespace {

// The code area of this run: taken from where the program was loaded, so it may change between
// runs (address-space randomisation) while the offsets do not.
std::uint16_t runArea() {
  const auto address = reinterpret_cast<std::uintptr_t>(&runArea);
  return static_cast<std::uint16_t>(address >> 12);
}

}  // namespace

std::uint16_t callSiteOffset(const std::source_location& site) {
  // FNV-1a over the file's base name, then the line and column.
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  std::string_view file = site.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  for (char c : file) mix(static_cast<unsigned char>(c));
  for (std::uint32_t part : {site.line(), site.column()}) {
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(part >> shift));
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

Location RunFailure::location() const { return hasSite_ ? location_ : Location{runArea(), 0}; }

void RunFailure::locateAt(const std::source_location& site) {
  if (hasSite_) return;
  location_ = Location{runArea(), callSiteOffset(site)};
  hasSite_ = true;
}

void raiseFailure(Failure failure) {
  throw RunFailure(FailureKind::Numbered, static_cast<std::uint8_t>(failure));
}

void raiseBreak() { throw RunFailure(FailureKind::Break, 0); }

}  // namespace quilmar
