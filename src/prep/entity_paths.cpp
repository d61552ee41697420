/*
 * Reads geometry out of entities whose group codes repeat, so that a value's meaning depends on
 * its position among the pairs. hatchPaths and multilineElements walk the pairs with a PairCursor,
 * whose number and take consume a pair only when its code is the expected one. hatchPaths hands
 * each edge of an edge path to hatchEdge, and hatchBoundary flattens its result. Counts in the
 * drawing are upper limits: the loops over edges, vertices and parameters also stop at the first
 * pair with another code.
 */
#include "prep/entity_paths.h"

#include <algorithm>
#include <cstddef>

namespace quilmar::prep {
namespace {

constexpr int kHatchPolylinePath = 2;  // code 92
constexpr int kMultilineClosed = 2;    // code 71

// A count or a kind code as a whole number; what no drawing holds (a fraction's tail, a huge
// value, not a number) as the nearest one in range, or 0.
int wholeOf(double value) {
  constexpr double kLargestWhole = 1e9;
  // The negated comparison also catches not-a-number, which then gives 0. Both limits keep the
  // casts within int.
  if (!(value > -kLargestWhole)) return value < 0 ? static_cast<int>(-kLargestWhole) : 0;
  return static_cast<int>(std::min(value, kLargestWhole));
}

// The pairs of an entity one after another.
class PairCursor {
 public:
  explicit PairCursor(const std::vector<GroupPair>& pairs) : pairs_(pairs) {}
  bool done() const { return at_ >= pairs_.size(); }
  // At the end -1 matches no wanted code, so the takers need no bounds check of their own.
  int code() const { return done() ? -1 : pairs_[at_].code; }
  bool take(int wanted) {
    if (code() != wanted) return false;
    ++at_;
    return true;
  }
  // The value of the next pair when it has the code, else the fallback (nothing is taken).
  double number(int wanted, double fallback = 0) {
    if (code() != wanted) return fallback;
    return numberOf(pairs_[at_++]);
  }
  void skip() { ++at_; }
  // To the next pair of the code; false when there is none.
  bool seek(int wanted) {
    while (!done() && code() != wanted) ++at_;
    return !done();
  }

 private:
  const std::vector<GroupPair>& pairs_;
  std::size_t at_ = 0;
};

// Hatch arc and ellipse edges turning clockwise keep their angles as 360 less the real ones.
void counterClockwise(double& start, double& end) {
  // A sweep from 270 to 350 becomes one from 10 to 90; the ends trade places as well.
  const double s = start;
  start = 360 - end;
  end = 360 - s;
}

PathPiece hatchEdge(PairCursor& cursor) {
  PathPiece piece;
  const int type = wholeOf(cursor.number(72));
  if (type == 1) {
    piece.vertices.resize(2);
    // Values in braces are evaluated from left to right, so x is taken before y.
    piece.vertices[0].p = {cursor.number(10), cursor.number(20)};
    piece.vertices[1].p = {cursor.number(11), cursor.number(21)};
  } else if (type == 2 || type == 3) {
    const Vec2 centre{cursor.number(10), cursor.number(20)};
    Vec2 major{0, 0};
    if (type == 3) major = {cursor.number(11), cursor.number(21)};
    const double size = cursor.number(40);  // radius, or the ratio of the minor axis
    double start = cursor.number(50);
    double end = cursor.number(51);
    if (cursor.number(73, 1) == 0) counterClockwise(start, end);
    piece.kind = PathPiece::Kind::Conic;
    if (type == 2) {
      piece.conic = circleArc(centre, size, start, end);
    } else {
      const double t0 = normalisedDegrees(start) * kPi / 180;
      double t1 = normalisedDegrees(end) * kPi / 180;
      // An end not beyond the start belongs to the next turn: 270 to 90 becomes 270 to 450, and
      // equal angles make a full ellipse.
      if (t1 <= t0) t1 += kTwoPi;
      // The minor axis is the major one turned a quarter left and scaled: (4, 0) with ratio 0.5
      // gives (0, 2).
      piece.conic = Conic{centre, major, {-size * major.y, size * major.x}, t0, t1};
    }
  } else if (type == 4) {
    piece.kind = PathPiece::Kind::Spline;
    piece.spline.degree = wholeOf(cursor.number(94, 3));
    // Each is stepped over if present; the loops below go by codes, not by any count.
    for (int code : {73, 74, 95, 96}) cursor.take(code);
    while (cursor.code() == 40) piece.spline.knots.push_back(cursor.number(40));
    while (cursor.code() == 10 || cursor.code() == 42) {
      if (cursor.code() == 42) {
        piece.spline.weights.push_back(cursor.number(42));
        continue;
      }
      const double x = cursor.number(10);
      piece.spline.points.push_back({x, cursor.number(20)});
    }
    if (cursor.take(97)) {
      while (cursor.code() == 11) {
        const double x = cursor.number(11);
        piece.fit.push_back({x, cursor.number(21)});
      }
    }
    while (cursor.code() == 12 || cursor.code() == 22 || cursor.code() == 13 || cursor.code() == 23)
      cursor.skip();
    // Too few control points for a curve: the fit points stand in.
    if (piece.spline.points.size() < 2) piece.kind = PathPiece::Kind::FitCurve;
  } else {
    // An unknown type leaves a polyline without vertices, and the edges go on only if a 72
    // follows.
    cursor.skip();
  }
  return piece;
}

}  // namespace

std::vector<PathVertex> lightPolylineVertices(const Entity& polyline) {
  const double constantWidth = polyline.number(43, 0);
  std::vector<PathVertex> vertices;
  for (const GroupPair& pair : polyline.pairs) {
    if (pair.code == 10) vertices.push_back({{numberOf(pair), 0}, 0, constantWidth, constantWidth});
    // Pairs ahead of the first 10 belong to no vertex.
    if (vertices.empty()) continue;
    if (pair.code == 20) vertices.back().p.y = numberOf(pair);
    else if (pair.code == 42) vertices.back().bulge = numberOf(pair);
    else if (pair.code == 40) vertices.back().startWidth = numberOf(pair);
    else if (pair.code == 41) vertices.back().endWidth = numberOf(pair);
  }
  return vertices;
}

std::vector<PathPiece> hatchBoundary(const Entity& hatch) {
  std::vector<PathPiece> pieces;
  // The pieces are moved out, as the paths are a temporary.
  for (HatchPath& path : hatchPaths(hatch))
    for (PathPiece& piece : path.pieces) pieces.push_back(std::move(piece));
  return pieces;
}

std::vector<HatchPath> hatchPaths(const Entity& hatch) {
  std::vector<HatchPath> paths;
  PairCursor cursor(hatch.pairs);
  if (!cursor.seek(91)) return paths;
  const int pathCount = wholeOf(cursor.number(91));
  // Seeking 92 passes over whatever the path before left unread, so one odd edge does not spoil
  // the paths after it.
  for (int path = 0; path < pathCount && cursor.seek(92); ++path) {
    const int flags = wholeOf(cursor.number(92));
    std::vector<PathPiece>& pieces = paths.emplace_back(HatchPath{flags, {}}).pieces;
    if ((flags & kHatchPolylinePath) != 0) {
      PathPiece piece;
      // The flag is not needed: a 42 is read where it stands, and a vertex without one gets bulge
      // 0.
      cursor.take(72);
      piece.closed = cursor.number(73) != 0;
      const int count = wholeOf(cursor.number(93));
      for (int i = 0; i < count && cursor.code() == 10; ++i) {
        PathVertex v;
        v.p.x = cursor.number(10);
        v.p.y = cursor.number(20);
        v.bulge = cursor.number(42);
        piece.vertices.push_back(v);
      }
      pieces.push_back(std::move(piece));
    } else {
      const int edges = wholeOf(cursor.number(93));
      for (int i = 0; i < edges && cursor.code() == 72; ++i) pieces.push_back(hatchEdge(cursor));
    }
  }
  return paths;
}

std::vector<std::vector<Vec2>> multilineElements(const Entity& multiline) {
  struct MultilineVertex {
    Vec2 at, miter;
    std::vector<double> offsets;  // the first parameter of each element
  };
  std::vector<MultilineVertex> vertices;
  PairCursor cursor(multiline.pairs);
  while (cursor.seek(11)) {
    MultilineVertex v;
    v.at.x = cursor.number(11);
    v.at.y = cursor.number(21);
    cursor.take(31);
    while (!cursor.done() && cursor.code() != 11) {
      if (cursor.code() == 13) {
        v.miter.x = cursor.number(13);
        v.miter.y = cursor.number(23);
      } else if (cursor.code() == 74) {
        const int count = wholeOf(cursor.number(74));
        for (int i = 0; i < count && cursor.code() == 41; ++i) {
          const double parameter = cursor.number(41);
          // An element's further parameters are taken but not kept; an element with none lies at
          // offset 0.
          if (i == 0) v.offsets.push_back(parameter);
        }
        if (count == 0) v.offsets.push_back(0);
      } else {
        cursor.skip();
      }
    }
    vertices.push_back(std::move(v));
  }
  std::vector<std::vector<Vec2>> elements;
  if (vertices.size() < 2) return elements;
  // Elements are matched by index across vertices, so uneven lists give no result.
  const std::size_t count = vertices.front().offsets.size();
  for (const MultilineVertex& v : vertices)
    if (v.offsets.size() != count) return elements;
  const bool closed = (multiline.integer(71) & kMultilineClosed) != 0;
  for (std::size_t element = 0; element < count; ++element) {
    std::vector<Vec2> points;
    // A vertex at (10, 0) with miter (0, 1) and offset 0.5 gives (10, 0.5).
    for (const MultilineVertex& v : vertices) points.push_back(v.at + v.offsets[element] * v.miter);
    if (closed) points.push_back(points.front());
    elements.push_back(std::move(points));
  }
  return elements;
}

}  // namespace quilmar::prep
