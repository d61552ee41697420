// Dashed linetypes: the LTYPE table's patterns, which one an entity draws with (its own, its
// layer's, its block reference's), and the dashes, gaps and dots laid along a path.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "prep/dxf_reader.h"
#include "prep/geometry.h"

namespace quilmar::prep {

struct Entity;

// Element lengths (code 49): positive a dash, negative a gap, zero a dot.
struct LinePattern {
  std::vector<double> elements;
  double period() const;  // the sum of the lengths, gaps counted by their size
  bool solid() const;     // no dash to lay: drawn as a plain line
};

// Names as CAD compares them: by ASCII letters without case, looked up without a copy.
struct CaseBlindHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const;
};
struct CaseBlindEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

class Linetypes {
 public:
  // $LTSCALE (code 40); other variables are ignored.
  void takeHeaderValue(std::string_view variable, const GroupPair& value);
  // An LTYPE table entry: its name (2) and element lengths (49). The shapes and texts of a
  // complex element (74) are not drawn; its length still counts.
  void takeLinetype(const Entity& linetype);
  // A LAYER table entry's linetype (code 6).
  void takeLayer(const Entity& layer);

  // The linetype name the entity draws with, as the drawing writes it: BYLAYER (or none) its
  // layer's, BYBLOCK the one given for the block reference it is drawn in. It points into the
  // entity, the table or `byBlock`.
  std::string_view nameFor(const Entity& entity, std::string_view byBlock) const;
  // The pattern of a resolved name; nullptr where the line is solid.
  const LinePattern* pattern(std::string_view name) const;
  double globalScale() const { return scale_; }

 private:
  std::unordered_map<std::string, LinePattern, CaseBlindHash, CaseBlindEqual> patterns_;
  std::unordered_map<std::string, std::string, CaseBlindHash, CaseBlindEqual> ofLayer_;
  double scale_ = 1;
};

// What a pattern leaves of a path: dashes as polylines of two or more points, dots as points.
struct DashPieces {
  std::vector<std::vector<Vec2>> dashes;
  std::vector<Vec2> dots;
};

// The pattern laid from the path's start with its lengths times `scale`, continuous across
// the path's vertices.
DashPieces dashPieces(std::span<const Vec2> path, const LinePattern& pattern, double scale);

// How many dashes and dots the pattern gives along a path of `pathLength`.
double piecesAlong(double pathLength, const LinePattern& pattern, double scale);

double pathLength(std::span<const Vec2> path);

}  // namespace quilmar::prep
