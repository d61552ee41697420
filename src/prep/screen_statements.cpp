#include "prep/screen_statements.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "prep/screen_simplify.h"
#include "prep/statement_budget.h"

namespace quilmar::prep {
namespace {

// The fills first, the rest in their order. Only the fills are put aside: a stable partition
// would take a second list of everything.
void putFillsFirst(std::vector<Shape>& shapes) {
  std::vector<Shape> fills;
  std::size_t others = 0;
  for (Shape& shape : shapes) {
    if (std::holds_alternative<SolidShape>(shape)) {
      fills.push_back(std::move(shape));
      continue;
    }
    if (&shapes[others] != &shape) shapes[others] = std::move(shape);
    ++others;
  }
  if (fills.empty()) return;
  std::move_backward(shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(others),
                     shapes.end());
  std::move(fills.begin(), fills.end(), shapes.begin());
}

}  // namespace

ScreenStatements::ScreenStatements(const ScreenChoice& choice, Report& report)
    : choice_(choice), report_(report), chooseAt_(choice.mostHeld) {
  // Only the pages written are resident, so a small drawing does not pay for the bound.
  held_.reserve(choice.mostHeld);
}

void ScreenStatements::add(Shape&& shape) {
  if (choice_.exploded && repeats_.repeated(shape, report_)) return;
  held_.push_back(std::move(shape));
  if (held_.size() < chooseAt_) return;
  choose();
  repeats_.keepOnly(held_);
  // A budget above the bound keeps more than it: choose again only after as many more again.
  chooseAt_ = std::max(choice_.mostHeld, 2 * held_.size());
}

std::vector<Shape>& ScreenStatements::chosen() {
  choose();
  return held_;
}

void ScreenStatements::choose() {
  // The fills first: a flood stops at whatever the program drew before it, so a fill drawn
  // after the lines and texts inside its region would stop at them and leave part of it open.
  // In one colour the order changes nothing else.
  if (choice_.exploded) putFillsFirst(held_);
  if (choice_.exploded && choice_.simplify) simplifyOnScreen(held_, report_);
  keepWithinBudget(held_, choice_.budget, report_);
}

}  // namespace quilmar::prep
