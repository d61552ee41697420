/*
 * Reads the group codes of text entities into plain run structures, with text decoded and heights
 * resolved through TextHeights. A single-line text has its percent codes expanded here, after
 * decoding, while an MTEXT keeps its codes in the contents.
 */
#include "prep/text_runs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "prep/text_codes.h"

namespace quilmar::prep {
namespace {

// Bits of one value: 6 sets both.
constexpr int kBackwards = 2;   // code 71
constexpr int kUpsideDown = 4;
constexpr int kTag = 2;  // an attribute definition's tag
constexpr int kEmbeddedObject = 101;  // an MTEXT's own copy of its codes follows (R2018)

// The MTEXT's codes before its embedded object, whose 10, 11 and 40 mean other things.
Entity withoutEmbeddedObject(const Entity& e) {
  Entity own;
  own.kind = e.kind;
  own.place = e.place;
  for (const GroupPair& pair : e.pairs) {
    // Pairs are kept in file order, so stopping here leaves just the MTEXT's own codes for the
    // lookups that follow.
    if (pair.code == kEmbeddedObject) break;
    own.pairs.push_back(pair);
  }
  return own;
}

}  // namespace

int shownTextCode(const Entity& e) { return e.kind == "ATTDEF" ? kTag : 1; }

TextRun textRunOf(const Entity& e, const TextEncoding& encoding, const TextHeights& heights) {
  TextRun run;
  DecoratedText decorated = decoratedPercentCodes(decodeText(e.text(shownTextCode(e)), encoding));
  run.text = std::move(decorated.text);
  run.decorations = std::move(decorated.decorations);
  run.insertion = {e.number(10), e.number(20)};
  run.hasAlignment = e.has(11) || e.has(21);
  // Without a second point the alignment falls back to the insertion point, and hasAlignment tells
  // the layout which case it has.
  run.alignment = run.hasAlignment ? Vec2{e.number(11), e.number(21)} : run.insertion;
  run.height = heights.of(e);
  run.widthFactor = e.number(41, 1);
  run.rotationDegrees = e.number(50);
  run.obliqueDegrees = e.number(51);
  const int flags = e.integer(71);
  run.backwards = (flags & kBackwards) != 0;
  run.upsideDown = (flags & kUpsideDown) != 0;
  run.horizontal = e.integer(72);
  run.vertical = e.integer(e.kind == "ATTRIB" || e.kind == "ATTDEF" ? 74 : 73);
  return run;
}

MTextRun mtextRunOf(const Entity& mtext, const TextEncoding& encoding,
                    const TextHeights& heights) {
  const Entity e = withoutEmbeddedObject(mtext);
  MTextRun run;
  std::string raw;
  // The chunks are joined before decoding, so an escape or a multi-byte character split between
  // two of them is still read whole.
  for (const GroupPair& pair : e.pairs)
    if (pair.code == 3) raw += pair.value;
  raw += e.text(1);
  run.contents = decodeText(raw, encoding);
  run.insertion = {e.number(10), e.number(20)};
  if (e.has(11) || e.has(21)) {
    const Vec2 given{e.number(11), e.number(21)};
    // A direction vector takes precedence over the angle in code 50. One of zero length cannot be
    // normalised and leaves the run's default axis.
    if (length(given) > 0) run.xAxis = (1 / length(given)) * given;
  } else {
    const double r = e.number(50) * kPi / 180;
    run.xAxis = {std::cos(r), std::sin(r)};
  }
  run.height = heights.of(e);
  run.referenceWidth = e.number(41, 0);
  // A missing attachment is 1, and one out of range goes to the nearest end: 12 becomes 9.
  run.attachment = std::clamp(e.integer(71, 1), 1, 9);
  run.lineSpacing = e.number(44, 1);
  return run;
}

}  // namespace quilmar::prep
