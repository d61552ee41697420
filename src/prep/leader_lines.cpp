/*
 * Draws a leader from its group codes: it collects the vertices, adds the hook line as one more
 * vertex, and sends the path and then the arrowhead to the pen. Since the hook end joins the list
 * before the path is built, a spline leader curves through it as well.
 */
#include "prep/leader_lines.h"

#include <vector>

#include "prep/arrowhead.h"
#include "prep/nurbs.h"

namespace quilmar::prep {
namespace {

constexpr int kSplinePath = 1;      // code 72
constexpr int kArrowheadOn = 1;     // code 71
constexpr int kTextAnnotation = 0;  // code 73
constexpr int kHookLineOn = 1;      // code 75
constexpr int kHookTurnedBack = 1;  // code 74

}  // namespace

bool drawLeader(const Entity& leader, const DimensionStyle& style, double tolerance, Pen& pen) {
  std::vector<Vec2> vertices;
  for (const GroupPair& pair : leader.pairs) {
    // Each 10 opens a vertex and the next 20 completes it; a 20 before the first 10 is ignored.
    if (pair.code == 10) vertices.push_back({numberOf(pair), 0});
    else if (pair.code == 20 && !vertices.empty()) vertices.back().y = numberOf(pair);
  }
  if (vertices.size() < 2) return false;
  const double textWidth = leader.number(41);
  if (leader.integer(73) == kTextAnnotation && leader.integer(75) == kHookLineOn && textWidth > 0) {
    Vec2 hook = unitOf({leader.number(211, 1), leader.number(221, 0)});
    if (leader.integer(74) == kHookTurnedBack) hook = -1 * hook;
    // A gap of 0.5 after scaling and a text width of 4 make a hook 4.5 long.
    vertices.push_back(vertices.back() + (style.scaled(style.textGap) + textWidth) * hook);
  }
  const std::size_t n = vertices.size();
  // The first and last legs give the curve its end directions; two vertices alone stay a straight
  // line.
  const std::vector<Vec2> path =
      leader.integer(72) == kSplinePath && n > 2
          ? throughFitPoints(vertices, vertices[1] - vertices[0], vertices[n - 1] - vertices[n - 2],
                             tolerance)
          : vertices;
  pen.polyline(path, false);
  if (leader.integer(71, kArrowheadOn) == kArrowheadOn)
    drawArrowhead(vertices[0], vertices[1] - vertices[0], style.scaled(style.arrowSize), pen);
  return true;
}

}  // namespace quilmar::prep
