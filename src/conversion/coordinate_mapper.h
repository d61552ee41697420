#pragma once

#include <cstdint>
#include <string_view>

#include "conversion/value_slots.h"
#include "dos_rules/screen_mapping.h"
#include "services/padded_line.h"

namespace quilmar {

// Turns value lines of the drawing into the number texts of the statements, by the screen
// mapping of screen_mapping.h.
class CoordinateMapper {
 public:
  // The row against which vertical values are turned over, for all kinds and for TEXT.
  static constexpr float kScreenBottom = quilmar::kScreenBottom;
  static constexpr float kTextBaseline = quilmar::kTextBaseline;

  explicit CoordinateMapper(float verticalScale);

  // floor(single(value)).
  NumberSlot plainValue(PaddedLine valueLine) const;
  // base - floor(verticalScale * value).
  NumberSlot verticalValue(PaddedLine valueLine, float base) const;
  // The same for a line of any other kind: a short one is copied into room of its own, padded
  // with zeros, first.
  NumberSlot plainValue(std::string_view valueLine) const;
  NumberSlot verticalValue(std::string_view valueLine, float base) const;
  // The same two without their fast path for plain decimal lines, for holding the two paths together.
  NumberSlot plainValueGeneral(std::string_view valueLine) const;
  NumberSlot verticalValueGeneral(std::string_view valueLine, float base) const;
  // The seed of a solid's fill: floor of the mean of three whole singles.
  NumberSlot fillValue(float a, float b, float c) const;
  // Whether three corners lie on one line, so that a fill would leak out of the outline.
  static bool collinear(const NumberSlot& x1, const NumberSlot& y1, const NumberSlot& x2,
                        const NumberSlot& y2, const NumberSlot& x3, const NumberSlot& y3);

 private:
  // A line copied into `room`, which has kLineSlack bytes after its `size`.
  static PaddedLine inRoom(const char* room, std::size_t size);

  float verticalScale_;
  // The scale as scaleSignificand_ * 2^-scaleShift_ for the fast path; 0, 0 where it has none.
  std::uint64_t scaleSignificand_ = 0;
  int scaleShift_ = 0;
};

}  // namespace quilmar
