#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/place.h"

namespace quilmar {

namespace detail {

struct PlaceRow {
  std::string_view name;
  // The offset the reports of release 1.0 give this place; kDerived for a place added since,
  // which takes the offset of its name.
  std::uint16_t releasedOffset;
};

inline constexpr std::uint16_t kDerived = 0;

// Every place of the conversion that calls a service. Reports of old drawings name the places
// of release 1.0 by these offsets, so they stay; a new place is a new row.
inline constexpr std::array kPlaceRows = std::to_array<PlaceRow>({
    // The run (conversion_run.cpp).
    {"screen clearing", 0x9E4F},
    {"drawing listing", 0x3C6C},
    {"prompt line", 0xCD8F},
    {"prompt", 0xE8EE},
    {"name input", 0x51ED},
    {"drawing opening", 0x88BC},
    {"program opening", 0x963B},
    {"header end test", 0x861E},
    {"header line read", 0x7A68},
    {"entity name read", 0x42D4},
    {"program closing", 0x5780},
    {"drawing closing", 0x059A},
    {"closing blank line", 0x8BD8},
    {"closing words", 0xA700},
    // The program's lines (program_writer.h).
    {"statement write", 0xAD30},
    {"statement echo", 0xC97C},
    {"frame line write", 0xB943},
    // The value lines' numbers (coordinate_mapper.cpp).
    {"plain value parse", 0xC432},
    {"plain value narrowing", 0x63B2},
    {"plain value floor", 0x19B5},
    {"vertical value parse", 0x0131},
    {"vertical value floor", 0x6DEE},
    {"vertical value turn", 0x800F},
    {"fill seed", 0xDB0D},
    // The entity readers' code and value lines (entity_readings.h).
    {"LINE code", 0xC648},
    {"LINE x1", 0xC0EF},
    {"LINE y1", 0x2B1E},
    {"LINE x2", 0xCAE0},
    {"LINE y2", 0x0CD5},
    {"CIRCLE code", 0xFEB4},
    {"CIRCLE x", 0xE8B9},
    {"CIRCLE y", 0xFEFE},
    {"CIRCLE radius", 0xDBEE},
    {"ARC code", 0x4714},
    {"ARC x", 0x095B},
    {"ARC y", 0x1512},
    {"ARC radius", 0xBD4F},
    {"ARC start angle", 0x4EC9},
    {"ARC end angle", 0xD0E5},
    {"TEXT code", 0x400E},
    {"TEXT x", 0x4847},
    {"TEXT y", 0x6C7F},
    {"TEXT text", 0xEDE1},
    {"SOLID code", 0x6408},
    {"SOLID x1", 0x97A1},
    {"SOLID y1", 0x6DF9},
    {"SOLID x2", 0x81A0},
    {"SOLID y2", 0x9E07},
    {"SOLID x3", 0xD082},
    {"SOLID y3", 0xCC68},
    {"POINT code", 0xBA95},
    {"POINT x", 0x4ED7},
    {"POINT y", 0xB404},
});

consteval Place placeOf(const PlaceRow& row) {
  return {row.name, row.releasedOffset == kDerived ? derivedOffset(row.name) : row.releasedOffset};
}

}  // namespace detail

// The place named `name`, known when the program is built: a name without its row does not
// compile.
consteval Place place(std::string_view name) {
  for (const detail::PlaceRow& row : detail::kPlaceRows) {
    if (row.name == name) return detail::placeOf(row);
  }
  throw "a place of the conversion needs its row in kPlaceRows";
}

// Every place, for checking that names and offsets are unique.
consteval std::array<Place, detail::kPlaceRows.size()> allPlaces() {
  std::array<Place, detail::kPlaceRows.size()> places{};
  for (std::size_t i = 0; i < places.size(); ++i) places[i] = detail::placeOf(detail::kPlaceRows[i]);
  return places;
}

}  // namespace quilmar
