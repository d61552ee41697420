#pragma once

#include <cstdint>
#include <string_view>

#include "conversion/plain_decimal.h"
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

  // floor(single(value)), into `slot`; what the fast path leaves goes to the general one. One
  // copy, called from every reader's rows: inline in each it took fewer instructions but made
  // the readers' code so large that the system calls between them ran slower.
  [[gnu::noinline]] void plainValue(PaddedLine valueLine, NumberSlot& slot) const {
    using namespace plain_decimal;
    if (PlainDecimal number; readPlainDecimal(valueLine, number)) {
      // Nothing on the fast path can fail, so it calls no service.
      if (std::int32_t whole; plainWhole(number, whole)) {
        if (!spelledWholeSlot(number.wholeBytes, number.wholeDigits, whole, slot)) {
          shortWholeSlot(whole, slot);
        }
        return;
      }
    }
    slot = plainValueGeneral(valueLine.text());
  }
  // base - floor(verticalScale * value), into `slot`. The base's tests fold away where it is a
  // constant, as every reader's row has it.
  [[gnu::always_inline]] void verticalValue(PaddedLine valueLine, float base, NumberSlot& slot) const {
    if (plain_decimal::isWholeBase(base)) {
      verticalValueOnWholeBase(valueLine, static_cast<std::int32_t>(base), base, slot);
    } else {
      slot = verticalValueGeneral(valueLine.text(), base);
    }
  }
  // The same for a base that isWholeBase, which is `baseWhole`.
  [[gnu::noinline]] void verticalValueOnWholeBase(PaddedLine valueLine, std::int32_t baseWhole,
                                                  float base, NumberSlot& slot) const {
    using namespace plain_decimal;
    if (PlainDecimal number; scaleShift_ != 0 && readPlainDecimal(valueLine, number)) {
      if (std::int32_t turned; verticalWhole(number, scaleSignificand_, scaleShift_, baseWhole, turned)) {
        shortWholeSlot(turned, slot);
        return;
      }
    }
    slot = verticalValueGeneral(valueLine.text(), base);
  }
  NumberSlot plainValue(PaddedLine valueLine) const {
    NumberSlot slot;
    plainValue(valueLine, slot);
    return slot;
  }
  NumberSlot verticalValue(PaddedLine valueLine, float base) const {
    NumberSlot slot;
    verticalValue(valueLine, base, slot);
    return slot;
  }
  // The same for a line of any other kind: a short one is copied into room of its own, padded
  // with zeros, first.
  NumberSlot plainValue(std::string_view valueLine) const;
  NumberSlot verticalValue(std::string_view valueLine, float base) const;
  // The same two without their fast path for plain decimal lines, for holding the two paths together.
  [[gnu::noinline]] NumberSlot plainValueGeneral(std::string_view valueLine) const;
  [[gnu::noinline]] NumberSlot verticalValueGeneral(std::string_view valueLine, float base) const;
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
