/*
 * Reads a multileader's code pairs into a plain structure and then draws from it. The reader is a
 * state machine, because the same group code means different things in the context, in a leader
 * branch, in a leader line and after the context. Drawing then goes branch by branch, with the
 * lines, their arrowheads and the dogleg, and finishes with the content, either the text or a
 * block handed to the callback. The return value tells whether any of these steps drew something.
 */
#include "prep/multileader.h"

#include <cmath>
#include <string>
#include <vector>

#include "prep/arrowhead.h"
#include "prep/nurbs.h"

namespace quilmar::prep {
namespace {

constexpr int kInvisibleLeader = 0;
constexpr int kSplineLeader = 2;

// One LEADER{ group: its lines share the landing point, where they end and the dogleg begins.
struct LeaderBranch {
  Vec2 landing;
  bool hasLanding = false;
  Vec2 doglegDirection;
  double doglegLength = 0;
  std::vector<std::vector<Vec2>> lines;
};

// The initial values stand for pairs the entity leaves out: straight lines, a dogleg, text along
// the x axis and a block at full size.
struct Multileader {
  double arrowSize = 0;
  bool hasText = false;
  std::string text;
  Vec2 textAt, textDirection{1, 0};
  double textHeight = 1;
  double textWidth = 0;
  int attachment = 1;
  bool hasBlock = false;
  std::string blockHandle;
  Vec2 blockAt, blockScale{1, 1};
  double blockRotation = 0;  // radians
  std::vector<LeaderBranch> branches;
  int lineType = 1;
  bool dogleg = true;
};

// A small whole value as written; anything out of range reads as -1, which no code uses.
int smallWhole(double value) {
  constexpr double kLargest = 1e6;
  // The bound keeps the cast within int, and NaN fails the test as well and reads as -1.
  return std::abs(value) < kLargest ? static_cast<int>(value) : -1;
}

bool is(const GroupPair& pair, std::string_view marker) {
  return trimmedText(pair.value) == marker;
}

// The pairs read in order: the context's own values, each LEADER{ branch with its
// LEADER_LINE{ lines, then the entity's values after the context.
Multileader readMultileader(const std::vector<GroupPair>& pairs) {
  Multileader m;
  // Opening markers are matched by their text as well as their code, while the closing codes 301,
  // 303 and 305 are enough by themselves. Pairs before the context are skipped.
  enum class Where { Before, Context, Branch, Line, After } where = Where::Before;
  // Set by the first 304 in the context. After it, later 290 and 304 pairs there are ignored, so
  // they cannot overwrite the text or its flag.
  bool textTaken = false;
  for (const GroupPair& pair : pairs) {
    const int code = pair.code;
    auto number = [&pair] { return numberOf(pair); };
    switch (where) {
      case Where::Before:
        if (code == 300 && is(pair, "CONTEXT_DATA{")) where = Where::Context;
        break;
      case Where::Context:
        if (code == 301) where = Where::After;
        else if (code == 302 && is(pair, "LEADER{")) where = Where::Branch, m.branches.emplace_back();
        else if (code == 140) m.arrowSize = number();
        else if (code == 41) m.textHeight = number();
        else if (code == 290 && !textTaken) m.hasText = number() != 0;
        else if (code == 304 && !textTaken) m.text = pair.value, textTaken = true;
        else if (code == 12) m.textAt.x = number();
        else if (code == 22) m.textAt.y = number();
        else if (code == 13) m.textDirection.x = number();
        else if (code == 23) m.textDirection.y = number();
        else if (code == 43) m.textWidth = number();
        else if (code == 171) m.attachment = smallWhole(number());
        else if (code == 296) m.hasBlock = number() != 0;
        else if (code == 341) m.blockHandle = std::string(trimmedText(pair.value));
        else if (code == 15) m.blockAt.x = number();
        else if (code == 25) m.blockAt.y = number();
        else if (code == 16) m.blockScale.x = number();
        else if (code == 26) m.blockScale.y = number();
        else if (code == 46) m.blockRotation = number();
        break;
      case Where::Branch: {
        // A branch is added on entering this state and a line on entering the next, so the back()
        // calls here and below have an element to return.
        LeaderBranch& branch = m.branches.back();
        if (code == 303) where = Where::Context;
        else if (code == 304 && is(pair, "LEADER_LINE{")) where = Where::Line, branch.lines.emplace_back();
        else if (code == 10) branch.landing.x = number(), branch.hasLanding = true;
        else if (code == 20) branch.landing.y = number();
        else if (code == 11) branch.doglegDirection.x = number();
        else if (code == 21) branch.doglegDirection.y = number();
        else if (code == 40) branch.doglegLength = number();
        break;
      }
      case Where::Line: {
        // Code 10 opens a vertex with y at 0 and the following 20 fills it in; a 20 before the
        // first vertex is ignored.
        std::vector<Vec2>& line = m.branches.back().lines.back();
        if (code == 305) where = Where::Branch;
        else if (code == 10) line.push_back({number(), 0});
        else if (code == 20 && !line.empty()) line.back().y = number();
        break;
      }
      // The arrow size here is a fallback, taken when the context gave none or 0. Line type and
      // dogleg are read in this state alone.
      case Where::After:
        if (code == 170) m.lineType = smallWhole(number());
        else if (code == 291) m.dogleg = number() != 0;
        else if (code == 42 && m.arrowSize == 0) m.arrowSize = number();
        break;
    }
  }
  return m;
}

}  // namespace

bool drawMultileader(const Entity& multileader, const TextEncoding& encoding, double tolerance,
                     Pen& pen, const BlockInserter& insertBlock) {
  const Multileader m = readMultileader(multileader.pairs);
  bool drew = false;
  for (const LeaderBranch& branch : m.branches) {
    // Copied on purpose, since the landing is appended to the line while m stays const.
    for (std::vector<Vec2> line : branch.lines) {
      if (branch.hasLanding) line.push_back(branch.landing);
      // The landing counts as a point, so a line with a single vertex is still drawn when its
      // branch has one.
      if (line.size() < 2 || m.lineType == kInvisibleLeader) continue;
      // A spline needs at least three points here; with two the line stays straight.
      const std::vector<Vec2> path = m.lineType == kSplineLeader && line.size() > 2
                                         ? throughFitPoints(line, {}, {}, tolerance)
                                         : line;
      pen.polyline(path, false);
      // The tip sits on the first vertex and the direction runs to the second. Both come from the
      // line's own vertices, also when the path drawn is a curve.
      drawArrowhead(line[0], line[1] - line[0], m.arrowSize, pen);
      drew = true;
    }
    // The dogleg runs from the landing: with the landing at 10,5, a length of 2 and direction 1,0
    // it ends at 12,5. An invisible leader hides it too.
    if (m.dogleg && branch.hasLanding && branch.doglegLength > 0 && m.lineType != kInvisibleLeader) {
      pen.line(branch.landing, branch.landing + branch.doglegLength * unitOf(branch.doglegDirection));
      drew = true;
    }
  }
  // Text goes before a block: the block is considered only when there is no text flag or the text
  // is blank.
  if (m.hasText && !trimmedText(m.text).empty()) {
    MTextRun run;
    run.contents = decodeText(m.text, encoding);
    run.insertion = m.textAt;
    const Vec2 direction = unitOf(m.textDirection);
    // A direction that comes out as 0,0 has no angle, so the text then runs along the x axis.
    run.xAxis = direction.x == 0 && direction.y == 0 ? Vec2{1, 0} : direction;
    run.height = m.textHeight;
    run.referenceWidth = m.textWidth;
    // Attachment points run from 1 to 9; anything else, including the -1 from smallWhole, becomes
    // 1.
    run.attachment = m.attachment >= 1 && m.attachment <= 9 ? m.attachment : 1;
    pen.mtext(run);
    drew = true;
  } else if (m.hasBlock && !m.blockHandle.empty() && insertBlock) {
    // The stored rotation is in radians and the helper takes degrees, so half of kPi becomes 90.
    const Affine placement = translation(m.blockAt.x, m.blockAt.y)
                                 .after(rotationDegrees(m.blockRotation * 180 / kPi))
                                 .after(scaling(m.blockScale.x, m.blockScale.y));
    // The callback returns nothing, so passing the block on already counts as drawn.
    insertBlock(m.blockHandle, placement);
    drew = true;
  }
  return drew;
}

}  // namespace quilmar::prep
