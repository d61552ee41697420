// --fit's statements for the screen, held until the drawing is read: repeats left out as they
// come, then the fills put first, joined and thinned where the screen shows the same, and kept
// within the statement budget. What is held is bounded by the screen, not by the input: when it
// reaches a bound, those steps run on what is held so far. That is sound: a statement under
// others' pixels stays under them, and one too little visible to stay within the budget among
// part of the statements is no more visible among all. So the bound only changes a drawing that
// reaches it, and that drawing still keeps its most visible statements.
#pragma once

#include <cstddef>
#include <vector>

#include "prep/converter_screen.h"
#include "prep/report.h"
#include "prep/shapes.h"

namespace quilmar::prep {

// Eight times what the largest drawing met so far holds (15,500 statements): about 20 MiB of
// shapes, and the choice works in place.
inline constexpr std::size_t kMostHeldStatements = std::size_t{1} << 17;

struct ScreenChoice {
  bool exploded = true;  // the six kinds made by the preparer: repeats and fill order matter
  bool simplify = true;  // join and thin at the screen's pixels
  std::size_t budget = 0;  // in LINE statements' worth
  std::size_t mostHeld = kMostHeldStatements;
};

class ScreenStatements {
 public:
  ScreenStatements(const ScreenChoice& choice, Report& report);

  // The shape as moved onto the screen; it is held unless it repeats a held one.
  void add(Shape&& shape);
  // What to write, in order; the steps run on everything held (once: add nothing after).
  std::vector<Shape>& chosen();

 private:
  void choose();

  ScreenChoice choice_;
  Report& report_;
  RepeatedStatements repeats_;
  std::vector<Shape> held_;
  std::size_t chooseAt_;
};

}  // namespace quilmar::prep
