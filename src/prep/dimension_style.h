// The sizes a dimension, leader or tolerance frame is drawn with: the header's $DIM values,
// the DIMSTYLE table's entries by name, and an entity's own overrides (its ACAD DSTYLE data).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "prep/dxf_reader.h"

namespace quilmar::prep {

struct Entity;

// The values are those of the DIMSTYLE table's codes; the defaults are the inch drawing's.
struct DimensionStyle {
  double arrowSize = 0.18;          // DIMASZ, 41
  double textHeight = 0.18;         // DIMTXT, 140
  double scale = 1;                 // DIMSCALE, 40 (0 counts as 1)
  double textGap = 0.09;            // DIMGAP, 147
  double extensionOffset = 0.0625;  // DIMEXO, 42
  double extensionBeyond = 0.18;    // DIMEXE, 44
  int decimals = 4;                 // DIMDEC, 271
  int angleDecimals = 0;            // DIMADEC, 179
  int zeroSuppression = 0;          // DIMZIN, 78 (8: trailing zeros left out)
  double lengthFactor = 1;          // DIMLFAC, 144: measured lengths shown times this
  int textVertical = 0;             // DIMTAD, 77: 0 centred on the dimension line, else above it

  // A size of the style in drawing units.
  double scaled(double size) const { return size * (scale > 0 ? scale : 1); }
  // A value by its DIMSTYLE code; other codes are ignored.
  void set(int code, double value);
};

class DimensionStyles {
 public:
  // A header variable ($DIMASZ, ...) and its value; one that is not a number is left out.
  void takeHeaderValue(std::string_view variable, const GroupPair& value);
  // A DIMSTYLE table entry; the values it leaves out are the header's.
  void takeEntry(const Entity& entry);
  // The style the entity names in code 3 (or the header's), with the entity's overrides.
  DimensionStyle of(const Entity& entity) const;

 private:
  DimensionStyle header_;
  std::unordered_map<std::string, DimensionStyle> named_;
};

}  // namespace quilmar::prep
