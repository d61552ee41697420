#pragma once

#include <string>

namespace quilmar {

// A captured coordinate: the number text that goes into the statements, and the whole single it
// was formatted from (the fill point of a solid is worked out from these).
struct NumberSlot {
  std::string text;   // empty until first written
  float whole = 0.0f;
};

// What the entity readers capture. One record for the whole run, never cleared: every slot keeps
// its last value until it is written again, whichever reader wrote it.
struct ValueSlots {
  NumberSlot x1, y1, x2, y2, x3, y3;
  NumberSlot radius, startAngle, endAngle;
  std::string text;  // the raw value line of a TEXT
};

}  // namespace quilmar
