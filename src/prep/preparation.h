// The one road of the preparer: file bytes -> pairs -> drawing -> six kinds -> DOS-layout bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "prep/explode.h"
#include "prep/output_file.h"
#include "prep/report.h"
#include "prep/text_mode.h"
#include "prep/screen_map.h"
#include "prep/statement_budget.h"

namespace quilmar::prep {

// Without --jobs: the CPUs this process may run on, at most this many.
inline constexpr std::size_t kMostDefaultJobs = 8;
// The ENTITIES section is exploded on threads in chunks of whole entities of about this much
// input (a modern drawing's chunk writes some seven times as much, held until written).
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 18;

struct PrepOptions {
  bool explode = true;
  bool fit = false;
  double tolerance = 0;  // 0: the default
  bool fills = true;     // false (--no-fills): centre lines and boundaries only
  bool linetypes = true; // false (--no-linetypes): --fit draws every line solid
  std::size_t mostShapes = kMostShapes;  // more stops with TooManyShapes
  std::optional<TextMode> text;  // none given: strokes with --fit, else the converter's TEXT
  std::size_t statementBudget = kDefaultStatementBudget;  // --fit, in LINE statements' worth
  bool simplify = true;  // --fit: fewer statements where the screen shows the same
  std::size_t jobs = 0;  // threads exploding the entities (--fit: its extents); 0: the default
  std::size_t chunkBytes = kChunkBytes;
};

struct Prepared {
  std::string head;      // what goes before the body: the header, with the extents
  std::string drawing;   // the whole drawing, head and body (the overload without a sink)
  std::string version;   // the input's $ACADVER, empty when it has none
  std::string codePage;  // the input's $DWGCODEPAGE
  bool binary = false;
  bool hadEntities = false;  // the drawing has an ENTITIES section
  bool fitted = false;       // moved onto the screen (--fit)
  double largestMagnitude = 0;  // of the written extents
  ScreenMap screen;  // --fit: the move from the world onto the screen
  std::size_t statements = 0;         // drawing statements of the generated program
  std::size_t compilerArguments = 0;  // their argument values, what Free Pascal runs out of
  Report report;
};

// The drawing's entities read, exploded and written one at a time: the body goes into `body`
// as it is made, the head (which holds the extents) comes back. Throws ReadFailure (the input
// is not DXF) and TooManyShapes.
// `release` is told, now and then, that the bytes before an offset will not be read again in
// this pass (a mapped input gives their pages back).
Prepared prepare(std::string_view bytes, const PrepOptions& options, ByteSink& body,
                 const std::function<void(std::size_t)>& release = {});
// The same with the whole drawing in `drawing`.
Prepared prepare(std::string_view bytes, const PrepOptions& options);

// The report lines: per kind met, how many were read, what they became, what was skipped and
// why; then what was written.
std::string reportText(const Prepared& prepared);

}  // namespace quilmar::prep
