#pragma once

#include <string_view>

namespace quilmar::platform {

// The decimal digits of a count (0 for a negative one), built without allocating, so that a
// signal handler may use it too.
class DecimalText {
 public:
  explicit DecimalText(int value) {
    unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
      digits_[--first_] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
  }
  std::string_view view() const {
    return std::string_view(digits_ + first_, sizeof digits_ - static_cast<unsigned>(first_));
  }

 private:
  char digits_[12];
  int first_ = sizeof digits_;
};

}  // namespace quilmar::platform
