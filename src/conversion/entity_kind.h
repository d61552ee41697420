#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion/line_key.h"

namespace quilmar {

// What a line of the entity loop names: one of the six converted entities, the end of the
// drawing, or nothing.
enum class EntityKind { None, Line, Circle, Arc, Text, Solid, Point, End };

namespace detail {

struct NamedKind {
  std::uint64_t key = 0;
  EntityKind kind = EntityKind::None;
};

// The name a key can only be: its product with this odd number has a top three bits of its own
// for each of the seven names.
constexpr std::uint64_t kNameHash = 0xB94067EDFE175331u;
constexpr std::size_t nameSlot(std::uint64_t key) { return static_cast<std::size_t>((key * kNameHash) >> 61); }

inline constexpr unsigned char kFirstCapital = 'A';
inline constexpr unsigned kCapitals = 26;

constexpr std::array<NamedKind, 8> kNamedKinds = [] {
  const NamedKind names[] = {
      {ShortText("LINE").key(), EntityKind::Line},   {ShortText("CIRCLE").key(), EntityKind::Circle},
      {ShortText("ARC").key(), EntityKind::Arc},     {ShortText("TEXT").key(), EntityKind::Text},
      {ShortText("SOLID").key(), EntityKind::Solid}, {ShortText("POINT").key(), EntityKind::Point},
      {ShortText("EOF").key(), EntityKind::End}};
  std::array<NamedKind, 8> table{};
  for (const NamedKind& name : names) {
    if (static_cast<unsigned char>((name.key & 0xFF) - kFirstCapital) >= kCapitals) {
      throw "a name that does not start with a capital letter";
    }
    if (table[nameSlot(name.key)].kind != EntityKind::None) throw "two names in one slot";
    table[nameSlot(name.key)] = name;
  }
  return table;
}();

}  // namespace detail

// The entity a line names: one multiply finds the only name it can be, one compare says whether
// it is that name.
inline EntityKind entityKindOf(PaddedLine line) {
  // Every name starts with a capital letter, which most lines between entities do not.
  static_assert(PaddedLine::reaches(1));
  if (static_cast<unsigned char>(line.data()[0] - detail::kFirstCapital) >= detail::kCapitals) {
    return EntityKind::None;
  }
  const std::uint64_t key = ShortText::keyOf(line);
  const detail::NamedKind& named = detail::kNamedKinds[detail::nameSlot(key)];
  return named.key == key ? named.kind : EntityKind::None;
}

}  // namespace quilmar
