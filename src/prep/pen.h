// What a drawing step puts on paper, in its own coordinates (an entity's plane, a block's
// space): the exploder carries every call through the current map into the world and on to
// the six kinds. Steps that draw more than the six kinds (fills, strokes of text, proxy
// graphics, leaders, dimensions) draw through a Pen, so they never see the map, the bounds,
// the report or where the shapes go.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "prep/geometry.h"

namespace quilmar::prep {

// A single-line text as TEXT and ATTRIB give it (codes 1, 7, 10/20, 11/21, 40, 41, 50, 51,
// 71, 72, 73), in the entity's object coordinates.
struct TextRun {
  std::u32string text;      // decoded, % codes expanded
  std::vector<unsigned char> decorations;  // per character (Decoration bits); empty: none
  Vec2 insertion;           // 10/20
  Vec2 alignment;           // 11/21, used where `horizontal` or `vertical` asks for it
  bool hasAlignment = false;
  double height = 1;        // 40
  double widthFactor = 1;   // 41
  double rotationDegrees = 0;  // 50
  double obliqueDegrees = 0;   // 51
  bool backwards = false;   // 71 bit 2: mirrored in x
  bool upsideDown = false;  // 71 bit 4: mirrored in y
  int horizontal = 0;       // 72: 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  int vertical = 0;         // 73: 0 baseline, 1 bottom, 2 middle, 3 top
};

// An MTEXT as its codes give it, in world or object coordinates as the entity has them.
struct MTextRun {
  std::u32string contents;  // 3 then 1, decoded; the formatting codes still in it
  Vec2 insertion;           // 10/20
  Vec2 xAxis{1, 0};         // unit direction of the lines (11/21, or 50)
  double height = 1;        // 40
  double referenceWidth = 0;   // 41: 0 does not wrap
  int attachment = 1;       // 71: 1..9, top-left to bottom-right
  double lineSpacing = 1;   // 44: the factor of the standard pitch
};

class Pen {
 public:
  virtual ~Pen() = default;
  virtual void line(Vec2 from, Vec2 to) = 0;
  virtual void polyline(std::span<const Vec2> points, bool closed) = 0;
  virtual void conic(const Conic& conic) = 0;  // circles, arcs and ellipse pieces
  virtual void point(Vec2 at) = 0;
  // A region filled by the even-odd rule; each ring is closed (its last point joins its first),
  // holes and islands are rings of their own.
  virtual void fill(std::span<const std::vector<Vec2>> rings) = 0;
  // Text at its size; the text option decides whether it becomes strokes, the converter's
  // TEXT at its insertion point, or nothing.
  virtual void text(const TextRun& run) = 0;
  virtual void mtext(const MTextRun& run) = 0;
};

}  // namespace quilmar::prep
