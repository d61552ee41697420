// What Free Pascal can compile of a generated program, and --fit's budget: when the picture needs
// more, the least visible details (the shortest lines, the smallest texts) are left out first.
#pragma once

#include <cstddef>
#include <vector>

#include "prep/report.h"
#include "prep/shapes.h"

namespace quilmar::prep {

// Free Pascal gives up on a main program when its statements' argument values pass about 65,500
// (measured with Free Pascal 3.2: 16,376 line calls compile and 16,377 do not, and 13,102 arc
// calls, 21,838 circle calls). So a statement weighs its arguments, and a budget is counted in
// LINE statements' worth: an ARC weighs 5/4 of a LINE, a CIRCLE, TEXT or POINT 3/4, a SOLID
// (three lines and a fill) 15/4.
inline constexpr std::size_t kLineArguments = 4;
inline constexpr std::size_t kMostCompilableArguments = 65'500;
inline constexpr std::size_t kMostCompilableLines = kMostCompilableArguments / kLineArguments;
// The default budget keeps a margin below the compiler's limit.
inline constexpr std::size_t kDefaultStatementBudget = 16'000;

// The argument values of the statements the converter writes for the shape.
std::size_t compilerArguments(const Shape& shape);
std::size_t compilerArguments(const std::vector<Shape>& shapes);
// The drawing statements of the generated program (a SOLID gives four).
std::size_t programStatements(const Shape& shape);
std::size_t programStatements(const std::vector<Shape>& shapes);

// How much of the picture a shape draws, in screen pixels along its line work: the length of a
// line (its longer side, the pixels it sets), of a circle or arc, of a text's 8-pixel cells, a
// SOLID's outline, one pixel for a point. The shapes hold screen values (after --fit).
double visibleLength(const Shape& shape);

// Leaves out the least visible shapes, the shortest first (the later of equals first), until the
// rest weigh at most `budget` LINE statements; the rest keep their order. What was left out goes
// into the report.
void keepWithinBudget(std::vector<Shape>& shapes, std::size_t budget, Report& report);

}  // namespace quilmar::prep
