/*
 * Draws the cage of a mesh by reading its vertex, face and edge lists straight from the entity's
 * code pairs. drawMeshEdges first collects the points, then walks the face list and sends each
 * polygon's sides to the pen, falling back to the edge list when there are no faces. A set of
 * index pairs, shared by both routes, keeps a side between two faces from being drawn twice and
 * also decides the return value.
 */
#include "prep/mesh_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace quilmar::prep {
namespace {

// A count or index as written; one beyond any list (or not whole) names nothing.
long long indexOf(double value) {
  constexpr double kBeyondAnyList = 1e15;
  // The bound keeps the cast within the range of long long. NaN fails the comparison too and
  // becomes -1, which the edge check rejects.
  return std::abs(value) < kBeyondAnyList ? static_cast<long long>(value) : -1;
}

// The values of the `valueCode` pairs right after `countCode`, at most its count times
// `perCount` of them.
std::vector<long long> listAfter(const std::vector<GroupPair>& pairs, int countCode, int valueCode,
                                 double perCount = 1) {
  std::vector<long long> values;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (pairs[k].code != countCode) continue;
    // The count caps how many values are taken: an edge count of 3 with perCount 2 allows 6
    // indices.
    const double count = numberOf(pairs[k]) * perCount;
    for (std::size_t v = k + 1; v < pairs.size() && pairs[v].code == valueCode &&
                                static_cast<double>(values.size()) < count;
         ++v)
      values.push_back(indexOf(numberOf(pairs[v])));
    break;
  }
  return values;
}

std::vector<Vec2> verticesOf(const std::vector<GroupPair>& pairs) {
  std::vector<Vec2> points;
  bool inList = false;
  double count = 0;
  for (const GroupPair& pair : pairs) {
    if (pair.code == 92) {
      inList = true;
      count = numberOf(pair);
      continue;
    }
    if (!inList) continue;
    if (pair.code == 10) {
      // Points past the stated count are not read, so a count of 0 gives none.
      if (static_cast<double>(points.size()) >= count) break;
      points.push_back({numberOf(pair), 0});
    } else if (pair.code == 20 && !points.empty()) {
      points.back().y = numberOf(pair);
    } else if (pair.code != 30) {
      break;
    }
  }
  return points;
}

}  // namespace

bool drawMeshEdges(const Entity& mesh, Pen& pen) {
  const std::vector<Vec2> points = verticesOf(mesh.pairs);
  const auto count = static_cast<long long>(points.size());
  std::unordered_set<std::uint64_t> drawn;
  auto edge = [&](long long a, long long b) {
    if (a < 0 || b < 0 || a >= count || b >= count || a == b) return;
    // The smaller index goes in the upper 32 bits, so 2 to 5 and 5 to 2 share one key and the
    // second is not drawn.
    const auto key = static_cast<std::uint64_t>(std::min(a, b)) << 32 |
                     static_cast<std::uint64_t>(std::max(a, b));
    if (drawn.insert(key).second)
      pen.line(points[static_cast<std::size_t>(a)], points[static_cast<std::size_t>(b)]);
  };
  const std::vector<long long> faces = listAfter(mesh.pairs, 93, 90);
  for (std::size_t at = 0; at < faces.size();) {
    const long long corners = faces[at++];
    // A corner count larger than what is left ends the walk, which keeps the indexing below inside
    // the list.
    if (corners <= 0 || static_cast<std::size_t>(corners) > faces.size() - at) break;
    const auto first = at;
    const auto n = static_cast<std::size_t>(corners);
    // The modulo closes the polygon: the list 3, 0, 1, 2 gives the edges 0-1, 1-2 and 2-0.
    for (std::size_t k = 0; k < n; ++k) edge(faces[first + k], faces[first + (k + 1) % n]);
    at += n;
  }
  if (faces.empty()) {
    const std::vector<long long> edges = listAfter(mesh.pairs, 94, 90, 2);
    for (std::size_t k = 0; k + 1 < edges.size(); k += 2) edge(edges[k], edges[k + 1]);
  }
  return !drawn.empty();
}

}  // namespace quilmar::prep
