/*
 * Makes a plain SPLINE entity from a helix, keeping its place and the order of its pairs.
 */
#include "prep/helix.h"

namespace quilmar::prep {

Entity helixSpline(const Entity& helix) {
  Entity spline;
  spline.kind = "SPLINE";
  spline.place = helix.place;
  for (const GroupPair& pair : helix.pairs) {
    // Without the marker every pair is copied.
    if (pair.code == 100 && upperCased(trimmedText(pair.value)) == "ACDBHELIX") break;
    spline.pairs.push_back(pair);
  }
  return spline;
}

}  // namespace quilmar::prep
