#include "prep/triangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <utility>

namespace quilmar::prep {
namespace {

using Ring = std::vector<Vec2>;
using Corners = std::array<std::size_t, 3>;  // indices into the bridged ring

bool samePoint(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

bool strictlyInside(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  if (samePoint(p, a) || samePoint(p, b) || samePoint(p, c)) return false;
  const double d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;  // a counter-clockwise triangle; on an edge counts
}

// One outer ring (counter-clockwise) with its holes (clockwise) joined into it: each hole, the
// one reaching farthest right first, is bridged from its rightmost corner to a corner of the
// outer ring that it sees along the ray to the right.
Ring bridged(Ring outer, std::vector<Ring> holes) {
  auto rightmost = [](const Ring& ring) {
    return static_cast<std::size_t>(
        std::max_element(ring.begin(), ring.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; }) -
        ring.begin());
  };
  std::sort(holes.begin(), holes.end(),
            [&](const Ring& a, const Ring& b) { return a[rightmost(a)].x > b[rightmost(b)].x; });
  for (const Ring& hole : holes) {
    const std::size_t m = rightmost(hole);
    const Vec2 from = hole[m];
    double nearest = std::numeric_limits<double>::infinity();
    std::size_t target = outer.size();
    Vec2 hit{};
    for (std::size_t i = 0, n = outer.size(); i < n; ++i) {
      const Vec2 a = outer[i], b = outer[(i + 1) % n];
      if ((a.y > from.y) == (b.y > from.y)) continue;
      const double x = a.x + (from.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x < from.x || x >= nearest) continue;
      nearest = x;
      hit = {x, from.y};
      target = a.x > b.x ? i : (i + 1) % n;
    }
    if (target == outer.size()) continue;  // not inside after all: left out
    // A corner inside the triangle from, hit, target would hide the target: take the one of
    // them closest in angle to the ray.
    const Vec2 candidate = outer[target];
    double bestAngle = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const Vec2 p = outer[i];
      if (samePoint(p, candidate)) continue;
      const bool inside = cross(hit - from, candidate - from) >= 0
                              ? strictlyInside(p, from, hit, candidate)
                              : strictlyInside(p, from, candidate, hit);
      if (!inside) continue;
      const double angle = std::atan2(std::abs(p.y - from.y), p.x - from.x);
      if (angle < bestAngle) {
        bestAngle = angle;
        target = i;
      }
    }
    Ring joined(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(target) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(m + k) % hole.size()]);
    joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(target), outer.end());
    outer = std::move(joined);
  }
  return outer;
}

// Ear clipping that always cuts the fattest ear, so that the triangles are as far from
// slivers as the ring allows. What cannot be cut (a ring that crosses itself) is left out.
class EarClipper {
 public:
  explicit EarClipper(const Ring& ring)
      : ring_(ring), next_(ring.size()), previous_(ring.size()), quality_(ring.size(), -1) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      next_[i] = (i + 1) % n;
      previous_[i] = (i + n - 1) % n;
    }
    left_ = n;
    for (std::size_t i = 0; i < n; ++i) quality_[i] = earQuality(i);
  }

  std::vector<Corners> run() {
    std::vector<Corners> triangles;
    while (left_ >= 3) {
      std::size_t best = ring_.size();
      for (std::size_t i = first_, k = 0; k < left_; ++k, i = next_[i])
        if (quality_[i] >= 0 && (best == ring_.size() || quality_[i] > quality_[best])) best = i;
      if (best == ring_.size()) best = fattestConvexCorner();
      if (best == ring_.size()) break;
      const Corners t{previous_[best], best, next_[best]};
      if (cross(ring_[t[1]] - ring_[t[0]], ring_[t[2]] - ring_[t[1]]) > 0) triangles.push_back(t);
      cut(best);
    }
    return triangles;
  }

 private:
  // -1: not an ear; 0: a corner on a straight line (cut without a triangle); else the fatness,
  // twice the area over the sum of the squared sides (largest for an equilateral triangle).
  double earQuality(std::size_t i) const {
    const Vec2 a = ring_[previous_[i]], b = ring_[i], c = ring_[next_[i]];
    const double twiceArea = cross(b - a, c - b);
    if (twiceArea == 0) return 0;
    if (twiceArea < 0) return -1;
    for (std::size_t j = next_[next_[i]]; j != previous_[i]; j = next_[j])
      if (strictlyInside(ring_[j], a, b, c)) return -1;
    const double sides = dot(b - a, b - a) + dot(c - b, c - b) + dot(a - c, a - c);
    return twiceArea / sides;
  }

  // Where no corner is an ear (corners touch a side, as at a bridge), the fattest convex corner
  // all the same: a piece that reaches outside the region is left out by the caller.
  std::size_t fattestConvexCorner() const {
    std::size_t best = ring_.size();
    double fattest = 0;
    for (std::size_t i = first_, k = 0; k < left_; ++k, i = next_[i]) {
      const Vec2 a = ring_[previous_[i]], b = ring_[i], c = ring_[next_[i]];
      const double twiceArea = cross(b - a, c - b);
      if (twiceArea <= 0) continue;
      const double fatness =
          twiceArea / (dot(b - a, b - a) + dot(c - b, c - b) + dot(a - c, a - c));
      if (fatness > fattest) {
        fattest = fatness;
        best = i;
      }
    }
    return best;
  }

  void cut(std::size_t i) {
    const std::size_t before = previous_[i], after = next_[i];
    next_[before] = after;
    previous_[after] = before;
    if (first_ == i) first_ = after;
    --left_;
    if (left_ >= 3) {
      quality_[before] = earQuality(before);
      quality_[after] = earQuality(after);
    }
  }

  const Ring& ring_;
  std::vector<std::size_t> next_, previous_;
  std::vector<double> quality_;
  std::size_t first_ = 0;
  std::size_t left_ = 0;
};

// The least height of the triangle: how far its fill seed can keep from the nearest side.
double leastHeight(Vec2 a, Vec2 b, Vec2 c) {
  const double longest = std::max({length(b - a), length(c - b), length(a - c)});
  return longest > 0 ? std::abs(cross(b - a, c - a)) / longest : 0;
}

enum class FlipRule { Delaunay, Thicker };

// Whether d lies inside the circle through the counter-clockwise a, b, c (by a margin, so that
// points on one circle do not flip back and forth).
bool inCircle(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const Vec2 ad = a - d, bd = b - d, cd = c - d;
  const double det = dot(ad, ad) * cross(bd, cd) - dot(bd, bd) * cross(ad, cd) + dot(cd, cd) * cross(ad, bd);
  const double size = dot(ad, ad) + dot(bd, bd) + dot(cd, cd);
  return det > 1e-9 * size * size;
}

// Flips: an inner edge whose two triangles make a convex quadrilateral is replaced by the other
// diagonal while the far corner lies inside the circumcircle (Lawson's flips, towards the
// constrained Delaunay triangulation), or, by the other rule, while that makes the thinner of
// the two triangles thicker. The ring's own sides (and both sides of a bridge) belong to one
// triangle only, so they stay.
void flip(const Ring& ring, std::vector<Corners>& triangles, FlipRule rule) {
  using Edge = std::pair<std::size_t, std::size_t>;
  auto key = [](std::size_t a, std::size_t b) { return a < b ? Edge{a, b} : Edge{b, a}; };
  std::map<Edge, std::vector<std::size_t>> sharing;
  for (std::size_t t = 0; t < triangles.size(); ++t)
    for (std::size_t k = 0; k < 3; ++k) sharing[key(triangles[t][k], triangles[t][(k + 1) % 3])].push_back(t);
  std::vector<Edge> pending;
  for (const auto& [edge, owners] : sharing)
    if (owners.size() == 2) pending.push_back(edge);
  // A flip can make a third triangle no thinner than the better of its two, so flips do not go
  // round in circles but for rounding, which the bound guards against.
  std::size_t flipsLeft = 8 * triangles.size() * triangles.size() + 64;
  while (!pending.empty() && flipsLeft > 0) {
    const Edge edge = pending.back();
    pending.pop_back();
    auto found = sharing.find(edge);
    if (found == sharing.end() || found->second.size() != 2) continue;
    const std::size_t t1 = found->second[0], t2 = found->second[1];
    auto opposite = [&](std::size_t t) {
      for (std::size_t c : triangles[t])
        if (c != edge.first && c != edge.second) return c;
      return edge.first;
    };
    const std::size_t p = opposite(t1), q = opposite(t2);
    // t1 turns counter-clockwise as (u, v, p): find u, v in its order.
    std::size_t u = edge.first, v = edge.second;
    for (std::size_t k = 0; k < 3; ++k)
      if (triangles[t1][k] == p) {
        u = triangles[t1][(k + 1) % 3];
        v = triangles[t1][(k + 2) % 3];
      }
    const Vec2 pu = ring[u], pv = ring[v], pp = ring[p], pq = ring[q];
    if (rule == FlipRule::Delaunay) {
      if (!inCircle(pu, pv, pp, pq)) continue;
    } else {
      const double before = std::min(leastHeight(pu, pv, pp), leastHeight(pv, pu, pq));
      const double after = std::min(leastHeight(pp, pu, pq), leastHeight(pq, pv, pp));
      if (!(after > before * (1 + 1e-9))) continue;
    }
    // The new diagonal p-q must leave both new triangles turning counter-clockwise.
    if (!(cross(pq - pp, pu - pp) < 0 && cross(pq - pp, pv - pp) > 0)) continue;
    --flipsLeft;
    sharing.erase(found);
    auto replaceOwner = [&](Edge e, std::size_t from, std::size_t to) {
      for (std::size_t& owner : sharing[e])
        if (owner == from) owner = to;
    };
    // t1 becomes (p, u, q), t2 becomes (q, v, p).
    replaceOwner(key(v, p), t1, t2);
    replaceOwner(key(u, q), t2, t1);
    triangles[t1] = {p, u, q};
    triangles[t2] = {q, v, p};
    sharing[key(p, q)] = {t1, t2};
    for (Edge e : {key(u, p), key(u, q), key(v, p), key(v, q)}) pending.push_back(e);
  }
}

bool convex(const Ring& ring) {
  for (std::size_t i = 0, n = ring.size(); i < n; ++i)
    if (cross(ring[(i + 1) % n] - ring[i], ring[(i + 2) % n] - ring[(i + 1) % n]) < 0) return false;
  return true;
}

// The run of a convex ring from corner `from` to corner `to` (indices on from it, within one
// turn) closed by the chord between them: the middle corner makes a triangle with the chord,
// and the two shorter runs go on the same way.
void splitRun(std::size_t from, std::size_t to, std::size_t n, std::vector<Corners>& triangles) {
  if (to - from < 2) return;
  const std::size_t middle = from + (to - from) / 2;
  triangles.push_back({from % n, middle % n, to % n});
  splitRun(from, middle, n, triangles);
  splitRun(middle, to, n, triangles);
}

// A convex ring as a triangle between three corners a third of the way round each, and each of
// the three caps halved again and again: the pieces shrink towards the boundary, so only the
// smallest are thin (a strip or a fan would make long slivers of a circle).
std::vector<Corners> balanced(const Ring& ring) {
  const std::size_t n = ring.size();
  std::vector<Corners> triangles;
  const std::size_t first = n / 3, second = 2 * n / 3;
  triangles.push_back({0, first, second});
  splitRun(0, first, n, triangles);
  splitRun(first, second, n, triangles);
  splitRun(second, n, n, triangles);
  return triangles;
}

}  // namespace

std::vector<Triangle> triangulate(Ring outer, std::vector<Ring> holes) {
  const bool alone = holes.empty();
  const Ring ring = bridged(std::move(outer), std::move(holes));
  if (ring.size() < 3) return {};
  std::vector<Corners> corners;
  if (alone && convex(ring)) {
    corners = balanced(ring);
  } else {
    corners = EarClipper(ring).run();
    flip(ring, corners, FlipRule::Delaunay);
    flip(ring, corners, FlipRule::Thicker);
  }
  std::vector<Triangle> triangles;
  triangles.reserve(corners.size());
  for (const Corners& c : corners) triangles.push_back({ring[c[0]], ring[c[1]], ring[c[2]]});
  return triangles;
}

}  // namespace quilmar::prep
