// The one road of the preparer: file bytes -> pairs -> drawing -> six kinds -> DOS-layout bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "prep/report.h"

namespace quilmar::prep {

struct PrepOptions {
  bool explode = true;
  bool fit = false;
  double tolerance = 0;  // 0: the default
  bool fills = true;     // false (--no-fills): centre lines and boundaries only
  std::size_t mostShapes = 10'000'000;  // more stops with TooManyShapes
};

struct Prepared {
  std::string drawing;   // the bytes to write
  std::string version;   // the input's $ACADVER, empty when it has none
  std::string codePage;  // the input's $DWGCODEPAGE
  bool binary = false;
  double largestMagnitude = 0;  // of the written extents
  Report report;
};

// Throws ReadFailure (the input is not DXF) and TooManyShapes.
Prepared prepare(std::string_view bytes, const PrepOptions& options);

// The report lines: per kind met, how many were read, what they became, what was skipped and
// why; then what was written.
std::string reportText(const Prepared& prepared);

}  // namespace quilmar::prep
