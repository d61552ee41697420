#pragma once

#include <string>

#include "conversion/service_calls.h"
#include "dos_rules/screen_mapping.h"

namespace quilmar {

// The whole run of the converter, from clearing the screen to "THE END": asks for the name,
// converts NAME.DXF (channel 1) into NAME.PAS (channel 2). Returns only at the normal end; every
// failure passes through untouched to the outermost frame.
class ConversionRun {
 public:
  // The single nearest to 0.843 (bit pattern 0x3F57CED9): this value, not the decimal, scales
  // vertical values.
  static constexpr float kVerticalScale = quilmar::kVerticalScale;

  explicit ConversionRun(ServiceCalls& calls) : calls_(calls) {}

  void run();

 private:
  ServiceCalls& calls_;
};

}  // namespace quilmar
