#include "prep/preparation.h"

#include <algorithm>
#include <cmath>

#include "prep/dos_writer.h"
#include "prep/drawing.h"
#include "prep/dxf_reader.h"
#include "prep/explode.h"
#include "prep/extents.h"
#include "prep/converter_screen.h"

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

ScreenMap screenMapOf(const Extents& box) { return {fitScale(box), box.minX, box.minY, true}; }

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
  how.fills = options.fills;
  how.screen.known = !options.fit;  // fills adapter: the screen is known after the first pass
  std::vector<Shape> shapes = explode(drawing, how, prepared.report);
  if (options.fit && options.explode) {
    // Curves again, within a quarter of a screen pixel now that the scale is known, and fills
    // cut for the screen.
    const Extents box = extentsOf(shapes);
    if (!box.empty) {
      if (options.tolerance == 0) how.tolerance = kFitTolerance / fitScale(box);
      how.screen = screenMapOf(box);
      prepared.report = {};
      shapes = explode(drawing, how, prepared.report);
      // Curves flattened more coarsely can move the extents a little: the fills are cut once
      // more for the screen map that --fit will use, or they might not stay inside.
      const Extents moved = extentsOf(shapes);
      if (how.fills && !moved.empty && !(screenMapOf(moved) == how.screen)) {
        how.screen = screenMapOf(moved);
        prepared.report = {};
        shapes = explode(drawing, how, prepared.report);
      }
    }
  }
  if (options.fit) fitToScreen(shapes);
  if (options.explode) outlineUnsafeSolids(shapes, prepared.report);
  if (options.fit && options.explode) dropRepeatedStatements(shapes, prepared.report);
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
  const auto solids = prepared.report.written.find("SOLID");
  const std::size_t statements =
      prepared.report.totalWritten +
      (solids == prepared.report.written.end() ? 0 : 3 * solids->second);  // 3 lines and a fill
  if (prepared.largestMagnitude >= kExponentFormFrom)
    text += "  note: coordinates of 10 million or more: quilmar writes them in exponent form, "
            "which Free Pascal does not compile; try --fit\n";
  if (statements > kMostCompilableStatements)
    text += "  note: " + std::to_string(statements) +
            " drawing statements; Free Pascal compiles programs of up to about " +
            std::to_string(kMostCompilableStatements) +
            " drawing statements; try --fit or a larger --tolerance\n";
  return text;
}

}  // namespace quilmar::prep
