#include "prep/leader_lines.h"

#include <vector>

#include "prep/arrowhead.h"
#include "prep/nurbs.h"

namespace quilmar::prep {
namespace {

constexpr int kSplinePath = 1;  // code 72
constexpr int kArrowheadOn = 1;  // code 71

}  // namespace

bool drawLeader(const Entity& leader, double arrowSize, double tolerance, Pen& pen) {
  std::vector<Vec2> vertices;
  for (const GroupPair& pair : leader.pairs) {
    if (pair.code == 10) vertices.push_back({numberOf(pair), 0});
    else if (pair.code == 20 && !vertices.empty()) vertices.back().y = numberOf(pair);
  }
  if (vertices.size() < 2) return false;
  const std::vector<Vec2> path = leader.integer(72) == kSplinePath && vertices.size() > 2
                                     ? throughFitPoints(vertices, {}, {}, tolerance)
                                     : vertices;
  pen.polyline(path, false);
  if (leader.integer(71, kArrowheadOn) == kArrowheadOn)
    drawArrowhead(vertices[0], vertices[1] - vertices[0], arrowSize, pen);
  return true;
}

}  // namespace quilmar::prep
