// Small drawings for the preparer's tests, written as "code value" pairs.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "prep/drawing.h"
#include "prep/dxf_reader.h"
#include "prep/explode.h"
#include "prep/shapes.h"

namespace quilmar::prep::testing {

using Pairs = std::vector<std::pair<int, std::string>>;

// The pairs as LF lines, codes right-justified as most writers do.
inline std::string dxfText(const Pairs& pairs) {
  std::string text;
  for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
  return text;
}

// An ENTITIES section around the pairs, and optionally a BLOCKS section before it and whole
// sections (a HEADER, TABLES) before that.
inline std::string drawingWith(const Pairs& entities, const Pairs& blocks = {}, const Pairs& sections = {}) {
  Pairs all = sections;
  if (!blocks.empty()) {
    all.insert(all.end(), {{0, "SECTION"}, {2, "BLOCKS"}});
    all.insert(all.end(), blocks.begin(), blocks.end());
    all.push_back({0, "ENDSEC"});
  }
  all.insert(all.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
  all.insert(all.end(), entities.begin(), entities.end());
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return dxfText(all);
}

// The shapes of a drawing, which is kept for the rest of the test run since the shapes' number
// texts point into it.
inline std::vector<Shape> shapesOf(const std::string& text, ExplodeOptions options = {}) {
  static std::deque<Drawing> kept;
  kept.push_back(buildDrawing(readGroupPairs(text)));
  Report report;
  return explode(kept.back(), options, report);
}

// The shapes of one kind, in order.
template <typename Kind>
std::vector<Kind> only(const std::vector<Shape>& shapes) {
  std::vector<Kind> out;
  for (const Shape& s : shapes)
    if (const auto* k = std::get_if<Kind>(&s)) out.push_back(*k);
  return out;
}

}  // namespace quilmar::prep::testing
