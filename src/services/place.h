#pragma once

#include <cstdint>
#include <string_view>

namespace quilmar {

// A place in the conversion that calls a service, named after what it does there ("drawing
// opening", "LINE y1"). A failure leaving the service through it is reported at its offset,
// which is fixed when the place is named: the same on every compiler and in every run, and it
// does not move when the code around the call does.
struct Place {
  std::string_view name;
  std::uint16_t offset = 0;
};

// Offset 0 is reserved for a failure outside every place.
inline constexpr std::uint16_t kNoPlaceOffset = 0;

// The offset a place takes from its name: FNV-1a over the name, folded to 16 bits (0 is left to
// kNoPlaceOffset).
constexpr std::uint16_t derivedOffset(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  const auto folded = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
  return folded == kNoPlaceOffset ? std::uint16_t{1} : folded;
}

}  // namespace quilmar
