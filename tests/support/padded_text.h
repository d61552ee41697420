#pragma once

#include <string>
#include <string_view>

#include "services/padded_line.h"

namespace quilmar {

// A line followed by kLineSlack copies of `pad`, as the line reader might leave any bytes there:
// a fast path that lets the slack decide anything reads a digit, a point, a CR or a sign there.
class PaddedText {
 public:
  PaddedText(std::string_view line, char pad)
      : bytes_(std::string(line) + std::string(kLineSlack, pad)), size_(line.size()) {}
  PaddedLine line() const { return PaddedLine(std::string_view(bytes_.data(), size_)); }

 private:
  std::string bytes_;
  std::size_t size_;
};

// The bytes the slack is filled with in the differential tests.
inline constexpr char kHostilePads[] = {'9', '.', '\r', '-', '\0'};

}  // namespace quilmar
