#include "prep/preparation.h"

#include "prep/dos_writer.h"
#include "prep/drawing.h"
#include "prep/dxf_reader.h"
#include "prep/explode.h"
#include "prep/extents.h"
#include "prep/screen_fill.h"

namespace quilmar::prep {
namespace {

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
  const std::vector<GroupPair> pairs = readGroupPairs(bytes);
  prepared.binary = !pairs.empty() && pairs.front().place.binary;
  const Drawing drawing = buildDrawing(pairs);
  prepared.version = drawing.version;
  prepared.codePage = drawing.codePage;
  ExplodeOptions how;
  how.explode = options.explode;
  how.tolerance = options.tolerance;
  std::vector<Shape> shapes = explode(drawing, how, prepared.report);
  if (options.fit) fitToScreen(shapes);
  if (options.explode) outlineUnsafeSolids(shapes, prepared.report);
  for (const Shape& shape : shapes) ++prepared.report.written[kindName(shape)];
  prepared.report.totalWritten = shapes.size();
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
  return text;
}

}  // namespace quilmar::prep
