/*
 * Gathers the sizes for dimensions in three layers, each starting from a copy of the one before:
 * header values, a named table entry, then one entity's overrides. Each layer passes through
 * `set`, which picks the field by DIMSTYLE code. The header has to be taken before the table
 * entries, because an entry copies the header's values as they stand at that moment.
 */
#include "prep/dimension_style.h"

#include <cmath>

#include "prep/drawing.h"

namespace quilmar::prep {
namespace {

struct HeaderName {
  std::string_view variable;
  int code;
};

constexpr HeaderName kHeaderNames[] = {
    {"$DIMASZ", 41}, {"$DIMTXT", 140}, {"$DIMSCALE", 40}, {"$DIMGAP", 147}, {"$DIMEXO", 42},
    {"$DIMEXE", 44}, {"$DIMDEC", 271}, {"$DIMADEC", 179}, {"$DIMZIN", 78}, {"$DIMTAD", 77}, {"$DIMLFAC", 144}};

// The range is tested before rounding so that the cast to int cannot overflow: 2.6 gives 3, 5e9
// gives 0.
int whole(double value) {
  return value > -1e6 && value < 1e6 ? static_cast<int>(std::lround(value)) : 0;
}

}  // namespace

void DimensionStyle::set(int code, double value) {
  if (!std::isfinite(value)) return;
  switch (code) {
    case 41: arrowSize = value; break;
    case 140: textHeight = value; break;
    case 40: scale = value; break;
    case 147: textGap = value; break;
    case 42: extensionOffset = value; break;
    case 44: extensionBeyond = value; break;
    case 271: decimals = whole(value); break;
    case 179: angleDecimals = whole(value); break;
    case 78: zeroSuppression = whole(value); break;
    case 77: textVertical = whole(value); break;
    // A factor of 0 would show each measured length as 0, so it counts as 1.
    case 144: lengthFactor = value != 0 ? value : 1; break;
    default: break;
  }
}

void DimensionStyles::takeHeaderValue(std::string_view variable, const GroupPair& value) {
  for (const HeaderName& name : kHeaderNames) {
    if (name.variable != variable) continue;
    try {
      header_.set(name.code, numberOf(value));
    } catch (const ReadFailure&) {
    }
  }
}

void DimensionStyles::takeEntry(const Entity& entry) {
  if (!entry.has(2)) return;  // the table's own head
  DimensionStyle style = header_;
  for (const GroupPair& pair : entry.pairs) {
    if (pair.code == 2 || pair.code == 3 || pair.code == 4 || pair.code == 5) continue;
    try {
      style.set(pair.code, numberOf(pair));
    } catch (const ReadFailure&) {
    }
  }
  named_.insert_or_assign(upperCased(trimmedText(entry.text(2))), style);
}

// Overrides stand in the entity's ACAD data: 1000 DSTYLE, 1002 {, then pairs of a 1070 naming
// the code and the value, 1002 }.
DimensionStyle DimensionStyles::of(const Entity& entity) const {
  const auto found = named_.find(upperCased(trimmedText(entity.text(3))));
  DimensionStyle style = found == named_.end() ? header_ : found->second;
  const std::vector<GroupPair>& pairs = entity.pairs;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (pairs[k].code != 1000 || upperCased(trimmedText(pairs[k].value)) != "DSTYLE") continue;
    // k + 2 steps over the 1002 brace. A 1070 holding 40 followed by a value of 2 sets `scale` to
    // 2; the closing 1002 is no 1070 and ends the loop.
    for (std::size_t v = k + 2; v + 1 < pairs.size() && pairs[v].code == 1070; v += 2) {
      try {
        style.set(whole(numberOf(pairs[v])), numberOf(pairs[v + 1]));
      } catch (const ReadFailure&) {
      }
    }
    break;
  }
  return style;
}

}  // namespace quilmar::prep
