#include "prep/preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "prep/dos_writer.h"
#include "prep/drawing.h"
#include "prep/dxf_reader.h"
#include "prep/explode.h"
#include "prep/extents.h"
#include "prep/converter_screen.h"
#include "prep/screen_simplify.h"
#include "prep/statement_budget.h"

namespace quilmar::prep {
namespace {

constexpr double kFitTolerance = 0.25;  // screen pixels
// From here on the converter writes whole numbers in exponent form, which Free Pascal does not
// take for the Graph procedures' integer parameters.
constexpr double kExponentFormFrom = 1e7;

std::string counted(const std::map<std::string, std::size_t>& counts) {
  std::string text;
  for (const auto& [name, count] : counts) {
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + name;
  }
  return text;
}

}  // namespace

Prepared prepare(std::string_view bytes, const PrepOptions& options) {
  Prepared prepared;
  std::vector<GroupPair> pairs = readGroupPairs(bytes);
  prepared.binary = !pairs.empty() && pairs.front().place.binary;
  const Drawing drawing = buildDrawing(pairs);
  std::vector<GroupPair>().swap(pairs);  // the drawing holds its own copies
  prepared.version = drawing.version;
  prepared.codePage = drawing.codePage;
  ExplodeOptions how;
  how.explode = options.explode;
  how.tolerance = options.tolerance;
  how.mostShapes = options.mostShapes;
  std::vector<Shape> shapes = explode(drawing, how, prepared.report);
  if (options.fit && options.explode && options.tolerance == 0) {
    // Curves again, within a quarter of a screen pixel now that the scale is known.
    const Extents box = extentsOf(shapes);
    if (!box.empty) {
      how.tolerance = kFitTolerance / fitScale(box);
      prepared.report = {};
      shapes = explode(drawing, how, prepared.report);
    }
  }
  if (options.fit) prepared.screen = fitToScreen(shapes);
  if (options.explode) outlineUnsafeSolids(shapes, prepared.report);
  if (options.fit && options.explode) dropRepeatedStatements(shapes, prepared.report);
  if (options.fit && options.explode && options.simplify) simplifyOnScreen(shapes, prepared.report);
  if (options.fit) keepWithinBudget(shapes, options.statementBudget, prepared.report);
  prepared.fit = options.fit;
  prepared.statements = programStatements(shapes);
  prepared.compilerArguments = compilerArguments(shapes);
  for (const Shape& shape : shapes) ++prepared.report.written[kindName(shape)];
  prepared.report.totalWritten = shapes.size();
  if (const Extents box = extentsOf(shapes); !box.empty)
    prepared.largestMagnitude = std::max({std::abs(box.minX), std::abs(box.minY),
                                          std::abs(box.maxX), std::abs(box.maxY)});
  prepared.drawing = writeDosDrawing(shapes);
  return prepared;
}

std::string reportText(const Prepared& prepared) {
  std::string text;
  for (const auto& [kind, counts] : prepared.report.kinds) {
    text += "  " + kind + ": " + std::to_string(counts.read) + " read";
    if (!counts.made.empty()) text += ", made " + counted(counts.made);
    if (!counts.skipped.empty()) text += "; skipped " + counted(counts.skipped);
    text += "\n";
  }
  text += "  written: " + std::to_string(prepared.report.totalWritten) + " entities";
  if (!prepared.report.written.empty()) text += " (" + counted(prepared.report.written) + ")";
  text += "\n";
  if (prepared.report.repeatedOnScreen > 0)
    text += "  left out: " + std::to_string(prepared.report.repeatedOnScreen) +
            " that would draw on the screen exactly what an earlier one draws\n";
  if (prepared.fit) {
    // Exact values, so that the screen's pixels can be found from the drawing's own values.
    const auto moved = [&](const char* axis, double low) {
      char term[96];
      std::snprintf(term, sizeof term, "%s' = (%s %c %.17g) * %.17g", axis, axis,
                    low < 0 ? '+' : '-', std::abs(low), prepared.screen.scale);
      return std::string(term);
    };
    text += "  fit: " + moved("x", prepared.screen.lowX) + ", " + moved("y", prepared.screen.lowY) +
            "\n";
  }
  if (const ScreenReport& screen = prepared.report.screen; screen.merged + screen.hidden > 0)
    text += "  on the screen: " + std::to_string(screen.merged) +
            " LINEs joined to the one before on one line of pixels, " +
            std::to_string(screen.hidden) + " left out whose every pixel others draw\n";
  if (const BudgetReport& cut = prepared.report.budget; !cut.leftOut.empty()) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f", 100 * cut.share);
    text += "  left out: " + counted(cut.leftOut) + ", the least visible on the screen (" + share +
            " % of the picture's line work), to stay within " + std::to_string(cut.budget) +
            " statements (--statements)\n";
  }
  if (prepared.largestMagnitude >= kExponentFormFrom)
    text += "  note: coordinates of 10 million or more: quilmar writes them in exponent form, "
            "which Free Pascal does not compile; try --fit\n";
  const std::size_t lines = (prepared.compilerArguments + kLineArguments - 1) / kLineArguments;
  if (lines > kMostCompilableLines)
    text += "  note: " + std::to_string(prepared.statements) +
            " drawing statements, as much as " + std::to_string(lines) +
            " line statements; Free Pascal compiles programs of up to about " +
            std::to_string(kMostCompilableLines) + ": the program is " +
            std::to_string(lines - kMostCompilableLines) + " line statements too big" +
            (prepared.fit ? "\n" : "; --fit keeps it within\n");
  return text;
}

}  // namespace quilmar::prep
