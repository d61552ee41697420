// The height a text is drawn at when its own is 0: its STYLE's fixed height, else the header's
// $TEXTSIZE, else the CAD program's default for the drawing's units ($MEASUREMENT).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "prep/dxf_reader.h"

namespace quilmar::prep {

struct Entity;

class TextHeights {
 public:
  // $TEXTSIZE (code 40) and $MEASUREMENT (code 70: 0 inch, 1 metric); others are ignored.
  void takeHeaderValue(std::string_view variable, const GroupPair& value);
  // A STYLE table entry: its name (code 2) and fixed height (code 40, 0 when not fixed).
  void takeStyle(const Entity& style);
  // The entity's code 40 when above 0, else the height of the style it names in code 7.
  double of(const Entity& text) const;

 private:
  double fallback() const;  // for a style without a fixed height
  double textSize_ = 0;  // 0: the header gives none
  bool metric_ = false;
  std::unordered_map<std::string, double> fixed_;  // by upper-cased style name
};

}  // namespace quilmar::prep
