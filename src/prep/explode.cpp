/*
 * Breaks the entities of a drawing down into six simple shapes and hands them to a sink. take
 * starts the report entry of one entity and entity picks the handler for its kind; handlers carry
 * coordinates through the context's map and end in emit, which checks range and bound, counts and
 * passes the shape on. Block references go through enter and expand, which call entity again with
 * a deeper context. Drawing steps defined elsewhere come back through MappedPen. Shared along the
 * way are the current report entry, the nesting flag, the running count and the tolerance.
 */
#include "prep/explode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <type_traits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "prep/dimension_lines.h"
#include "prep/entity_paths.h"
#include "prep/extents.h"
#include "prep/fills.h"
#include "prep/geometry.h"
#include "prep/hatch_pattern.h"
#include "prep/helix.h"
#include "prep/infinite_lines.h"
#include "prep/leader_lines.h"
#include "prep/linetypes.h"
#include "prep/mesh_edges.h"
#include "prep/multileader.h"
#include "prep/mtext_format.h"
#include "prep/nurbs.h"
#include "prep/pen.h"
#include "prep/polyline_widths.h"
#include "prep/proxy_graphics.h"
#include "prep/text_codes.h"
#include "prep/text_runs.h"
#include "prep/text_strokes.h"
#include "prep/tolerance_frame.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kLongestText = 255;           // a Pascal short string
constexpr std::size_t kLongestPassedText = 4000;    // --no-explode: the drawing's own bytes
constexpr double kToleranceShare = 1e-4;
constexpr double kMtextLineSpacing = 5.0 / 3.0;     // line pitch per text height
constexpr double kMtextCharWidth = 0.7;             // estimated width of a character per height
constexpr double kLargestCoordinate = 1e15;
// drawsNothing looks skips up under this very text, so each place that leaves out a shape for its
// size must count it under this constant.
constexpr const char* kTooLarge = "coordinates too large";
constexpr double kStrokeTolerancePixels = 0.5;
// Horizontal alignments of a TEXT (code 72).
constexpr int kCentred = 1;
constexpr int kRightAligned = 2;
constexpr int kMiddle = 4;

constexpr int kPaperSpace = 1;
constexpr int kInvisible = 1;  // code 60
constexpr int kPolylineClosed = 1;
constexpr int kPolyline3d = 8;
constexpr int kPolygonMesh = 16;
constexpr int kMeshClosedN = 32;
constexpr int kPolyfaceMesh = 64;
// Bits of a vertex's code 70. A polyface vertex with both 64 and 128 is a position; with 128 alone
// it is a face.
constexpr int kVertexSplineFrame = 16;
constexpr int kVertexMesh = 64;
constexpr int kVertexPolyface = 128;
constexpr int kAttributeInvisible = 1;
constexpr double kViewInset = 0.25;  // written units
constexpr int kSplineClosed = 1;
constexpr int kHatchSolidFill = 1;  // code 70
constexpr int kHatchOuterStyle = 1;   // code 75: the outermost area only
constexpr int kHatchIgnoreStyle = 2;  // code 75: the outermost boundary alone, islands filled
// A width narrower than this on the screen (pixels) shows as its centre line.
constexpr double kNarrowestWidth = 1;
// Pattern lines closer than this on the screen (pixels) show as a solid fill.
constexpr double kClosestPatternLines = 1.5;
// A pattern that needs more pieces than this in one hatch is drawn as its boundary.
constexpr std::size_t kMostPatternPieces = 2000;
// A linetype whose period is shorter than this on the screen (pixels) is drawn solid.
constexpr double kFinestDashPeriod = 2;
// An entity whose linetype would give more dashes and dots than this is drawn solid.
constexpr double kMostDashPieces = 500;

// Both sets are looked up before proxy graphics are tried, so a kind added here is never drawn
// from the graphics it carries.
const std::unordered_set<std::string_view> kNotDrawn{
    "VIEWPORT", "IMAGE", "WIPEOUT", "OLEFRAME", "OLE2FRAME", "PDFUNDERLAY", "DWFUNDERLAY",
    "DGNUNDERLAY", "LIGHT", "SUN", "CAMERA", "SECTIONOBJECT"};
const std::unordered_set<std::string_view> kSolidBodies{
    "3DSOLID", "REGION", "BODY", "SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE",
    "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSSURFACE"};

bool isSixKinds(std::string_view kind) {
  return kind == "LINE" || kind == "CIRCLE" || kind == "ARC" || kind == "TEXT" ||
         kind == "SOLID" || kind == "POINT";
}

Vec3 extrusionOf(const Entity& e) { return {e.number(210, 0), e.number(220, 0), e.number(230, 1)}; }

std::string cutText(std::string bytes, std::size_t longest) {
  if (bytes.size() > longest) bytes.resize(longest);
  return bytes;
}

}  // namespace

// Holds the drawing, options, report and sink by reference, so they must outlive it. One object
// serves many entities in turn, and its count of shapes runs on across them.
class Exploder {
 public:
  // A tolerance that is not positive asks for the default, which walks the drawing's entities.
  // With madeBefore the count goes on from shapes made earlier, so that mostShapes bounds the
  // whole.
  Exploder(const Drawing& drawing, const ExplodeOptions& options, Report& report, ShapeSink& sink,
           std::size_t madeBefore = 0)
      : drawing_(drawing), options_(options), report_(report), sink_(sink),
        tolerance_(options.tolerance > 0 ? options.tolerance : defaultTolerance(drawing)),
        made_(madeBefore) {}

  std::size_t made() const { return made_; }
  // The largest number of shapes found necessary so far. It is raised before TooManyShapes is
  // thrown, so it also holds the number that broke the bound.
  double boundNeeded() const { return boundNeeded_; }

  // The report entry comes first, as emit and the skips write through current_. The cached counts
  // belong to the previous entity's entry and must be cleared with it, or shapes would be counted
  // under the wrong kind. Without exploding, paper space and hidden layers are not looked at.
  void take(const Entity& e) {
    KindReport& kind = report_.kinds[e.kind];
    ++kind.read;
    current_ = &kind;
    madeCounts_ = {};
    if (!options_.explode) return passThrough(e);
    if (e.integer(67) == kPaperSpace) return skip(e, "in paper space");
    if (drawing_.layerHidden(e.layer())) return skip(e, "on a layer that is off or frozen");
    Context top;
    entity(e, top);
  }

 private:
  // What changes from one nesting level to the next. It is passed by const reference and expand
  // builds a new one for each block, so nothing set for one block reaches its neighbours. The
  // stack holds the blocks being drawn, outermost first, for finding a block that inserts itself.
  struct Context {
    Affine m;
    int depth = 0;
    std::vector<const Block*> stack;
    std::string byBlock;  // the linetype of the block reference drawn in, for BYBLOCK
  };

  // A drawing step's pen: its calls through `map` into the world, and on to the six kinds.
  class MappedPen final : public Pen {
   public:
    MappedPen(Exploder& exploder, const Affine& map) : exploder_(exploder), map_(map) {}

    void line(Vec2 from, Vec2 to) override { exploder_.emitLine(map_.apply(from), map_.apply(to)); }
    void polyline(std::span<const Vec2> points, bool closed) override {
      for (std::size_t i = 0; i + 1 < points.size(); ++i) line(points[i], points[i + 1]);
      if (closed && points.size() > 2) line(points.back(), points.front());
    }
    void conic(const Conic& conic) override { exploder_.emitConic(conic.mapped(map_)); }
    void point(Vec2 at) override { exploder_.emit(PointShape{exploder_.worldPoint(map_.apply(at))}); }
    void fill(std::span<const std::vector<Vec2>> rings) override {
      std::vector<std::vector<Vec2>> world(rings.begin(), rings.end());
      for (std::vector<Vec2>& ring : world)
        for (Vec2& p : ring) p = map_.apply(p);
      if (exploder_.emitFill(world)) return;
      for (std::vector<Vec2>& ring : world) {  // too small to show as more than its boundary
        if (ring.empty()) continue;
        ring.push_back(ring.front());
        exploder_.emitPolyline(ring);
      }
    }
    void text(const TextRun& run) override { exploder_.textRun(run, map_); }
    void mtext(const MTextRun& run) override { exploder_.mtextRun(run, map_); }

   private:
    Exploder& exploder_;
    Affine map_;
  };

  MappedPen penThrough(const Affine& map) { return MappedPen(*this, map); }

  // --- what is written ---

  // Every value within the converter's reach (it fails on magnitudes near 3.4E+38).
  static bool withinReach(const Shape& shape) {
    bool fine = true;
    // The comparison is false for not-a-number too, so such a value is refused like one that is
    // too large.
    auto check = [&fine](const Number& n) { fine = fine && std::abs(n.value) <= kLargestCoordinate; };
    auto point = [&check](const Point2& p) { check(p.x); check(p.y); };
    std::visit([&](const auto& s) {
      using Kind = std::decay_t<decltype(s)>;
      if constexpr (std::is_same_v<Kind, LineShape>) { point(s.from); point(s.to); }
      else if constexpr (std::is_same_v<Kind, CircleShape>) { point(s.centre); check(s.radius); }
      else if constexpr (std::is_same_v<Kind, ArcShape>) {
        point(s.centre); check(s.radius); check(s.startDegrees); check(s.endDegrees);
      }
      else if constexpr (std::is_same_v<Kind, TextShape>) point(s.at);
      else if constexpr (std::is_same_v<Kind, SolidShape>) { point(s.a); point(s.b); point(s.c); }
      else point(s.at);
    }, shape);
    return fine;
  }

  // Each shape passes here on its way to the sink. One out of reach is only counted as skipped and
  // uses up none of the bound. With a bound of 100 the hundredth shape passes, as made_ is 99, and
  // the next one sets boundNeeded_ to 101 and throws before it is counted or sent.
  void emit(Shape shape) {
    if (!withinReach(shape)) {
      ++current_->skipped[kTooLarge];
      return;
    }
    boundNeeded_ = std::max(boundNeeded_, static_cast<double>(made_) + 1);
    if (made_ >= options_.mostShapes)
      throw TooManyShapes("more than " + std::to_string(options_.mostShapes) +
                          " entities would be written (a block array or nesting too large)" +
                          bound());
    // The reference is into the per-entity cache, so the report is searched by name once for each
    // kind of shape. The index and the name must be taken before the shape is moved into the sink.
    std::size_t*& count = madeCounts_[shape.index()];
    if (count == nullptr) count = &current_->made[kindName(shape)];
    ++*count;
    ++made_;
    sink_.shape(std::move(shape));
  }

  // Skips inside a block are booked under the entity that draws the block, so the reason names the
  // child's kind, as in "TEXT in a block: invisible".
  void skip(const Entity& e, const std::string& reason) {
    ++current_->skipped[nested_ ? e.kind + " in a block: " + reason : reason];
  }

  // What a drawing step leaves out, counted under the entity being drawn.
  void skipHere(const std::string& reason) { ++current_->skipped[reason]; }

  Point2 worldPoint(Vec2 p) { return computedPoint(p.x, p.y); }

  void emitLine(Vec2 a, Vec2 b) {
    emit(LineShape{worldPoint(a), worldPoint(b)});
  }

  void emitPolyline(const std::vector<Vec2>& points) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) emitLine(points[i], points[i + 1]);
  }

  // A conic already in world coordinates: a circle or arc where it is circular, else lines.
  void emitConic(const Conic& conic) {
    // The negated tests also catch not-a-number. They stand before the flattening, so that its
    // steps are not worked out for a huge or undefined curve.
    if (!(length(conic.centre) <= kLargestCoordinate) || !(length(conic.u) <= kLargestCoordinate) ||
        !(length(conic.v) <= kLargestCoordinate)) {
      ++current_->skipped[kTooLarge];
      return;
    }
    if (!conic.isCircular()) return emitPolyline(flattenConic(conic, tolerance_));
    const double radius = length(conic.u);
    if (conic.isFull()) {
      emit(CircleShape{worldPoint(conic.centre), computed(radius)});
      return;
    }
    // The angles are measured from the mapped points, since the map may have turned or mirrored
    // the curve and its parameters need no longer be angles in the world.
    auto degreesAt = [&conic](double t) {
      const Vec2 p = conic.at(t) - conic.centre;
      return normalisedDegrees(std::atan2(p.y, p.x) * 180 / kPi);
    };
    double start = degreesAt(conic.t0);
    double end = degreesAt(conic.t1);
    // An arc from 0 to 90 mirrored across the x axis has its ends at 0 and 270; swapped, it runs
    // from 270 to 0 counter-clockwise.
    if (cross(conic.u, conic.v) < 0) std::swap(start, end);  // mirrored: the sweep turns back
    emit(ArcShape{worldPoint(conic.centre), computed(radius), computed(start), computed(end)});
  }

  // --- fills: the Pen's and those of widths and hatches ---

  // Rings in world coordinates; false when the region is too small to show as more than its
  // boundary, and nothing was drawn.
  bool emitFill(std::span<const std::vector<Vec2>> rings) {
    // The region comes back as triangles, single lines and outlines. Only triangles or lines count
    // as something drawn; outlines alone return false, and the caller then draws the boundary its
    // own way.
    const FillPieces pieces = fillRegion(rings, options_.screen);
    if (pieces.triangles.empty() && pieces.lines.empty()) return false;
    for (const Triangle& t : pieces.triangles)
      emit(SolidShape{worldPoint(t.a), worldPoint(t.b), worldPoint(t.c)});
    for (const Segment2& line : pieces.lines) emitLine(line.from, line.to);
    for (std::vector<Vec2> ring : pieces.outlines) {
      ring.push_back(ring.front());
      emitPolyline(ring);
    }
    return true;
  }

  // Like emitFill, but a region that cannot be filled is drawn as its outline.
  void emitFillOrOutline(const std::vector<Vec2>& ring) {
    if (emitFill(std::span(&ring, 1))) return;
    std::vector<Vec2> closed = ring;
    closed.push_back(ring.front());
    emitPolyline(closed);
  }

  static bool withinReach(const Conic& conic) {
    return length(conic.centre) <= kLargestCoordinate && length(conic.u) <= kLargestCoordinate &&
           length(conic.v) <= kLargestCoordinate;
  }

  // The world points of a piece of a path in object coordinates (curves too large to flatten
  // left out).
  std::vector<Vec2> pathPoints(const PathPiece& piece, const Affine& map) {
    std::vector<Vec2> points;
    auto take = [&points](const std::vector<Vec2>& more) { points.insert(points.end(), more.begin(), more.end()); };
    switch (piece.kind) {
      case PathPiece::Kind::Polyline: {
        const std::size_t count = piece.vertices.size();
        for (std::size_t i = 0; i < count; ++i) {
          const PathVertex& from = piece.vertices[i];
          points.push_back(map.apply(from.p));
          // An open path ends at its last vertex. A closed one goes on with the segment back to
          // the first, whose point is not added again.
          if (i + 1 == count && !piece.closed) break;
          const PathVertex& to = piece.vertices[(i + 1) % count];
          if (from.bulge == 0 || !std::isfinite(from.bulge) || (from.p.x == to.p.x && from.p.y == to.p.y))
            continue;
          const Conic conic = bulgeArc(from.p, to.p, from.bulge).mapped(map);
          if (!withinReach(conic)) continue;
          // The conic runs counter-clockwise: from the far end where the segment turns clockwise.
          std::vector<Vec2> arc = flattenConic(conic, tolerance_);
          if (from.bulge < 0) std::reverse(arc.begin(), arc.end());
          take(arc);
        }
        break;
      }
      case PathPiece::Kind::Conic:
        if (withinReach(piece.conic.mapped(map))) take(flattenConic(piece.conic.mapped(map), tolerance_));
        break;
      case PathPiece::Kind::Spline: {
        NurbsCurve curve = piece.spline;
        for (Vec2& p : curve.points) p = map.apply(p);
        if (repaired(curve)) take(flattenNurbs(curve, tolerance_));
        break;
      }
      case PathPiece::Kind::FitCurve: {
        std::vector<Vec2> fit = piece.fit;
        for (Vec2& p : fit) p = map.apply(p);
        take(throughFitPoints(fit, {}, {}, tolerance_));
        break;
      }
    }
    return points;
  }

  // One figure for a map that may stretch its axes differently: 2 across and 8 up give 4. The
  // sign, which only tells of mirroring, is dropped.
  static double mapScale(const Affine& map) { return std::sqrt(std::abs(map.determinant())); }

  // A polyline with widths, through `map`: false when it has none (or too narrow to show).
  bool widePolyline(const std::vector<PathVertex>& vertices, bool closed, const Affine& map) {
    if (!options_.fills || !hasWidth(vertices)) return false;
    const double scale = mapScale(map);
    double widest = 0;
    for (const PathVertex& v : vertices) widest = std::max({widest, v.startWidth, v.endWidth});
    // A widest width of 0.5 at scale 2 and 0.8 pixels per unit covers 0.8 pixels, under the limit
    // of 1, so the caller draws the centre line instead.
    if (options_.screen.known && widest * scale * options_.screen.pixelsPerUnit() < kNarrowestWidth)
      return false;
    // The regions are worked out before the map, so the tolerance is brought back to object units:
    // 0.1 at scale 4 becomes 0.025. A map that flattens everything has scale 0 and must not be
    // divided by.
    const WidthPieces pieces = widthPieces(vertices, closed, scale > 0 ? tolerance_ / scale : tolerance_);
    for (std::vector<Vec2> region : pieces.regions) {
      for (Vec2& p : region) p = map.apply(p);
      emitFillOrOutline(region);
    }
    const std::size_t count = vertices.size();
    // Segments without a width of their own are drawn as plain ones. The index after the last
    // vertex wraps to the first for a closed polyline, and the first of the two vertices brings
    // the bulge along.
    for (const std::size_t i : pieces.bareSegments) {
      const std::vector<PathVertex> bare{vertices[i], vertices[(i + 1) % count]};
      polylineSegments(bare, false, map);
    }
    return true;
  }

  // --- linetypes ---

  struct Dashing {
    const LinePattern* pattern = nullptr;
    double scale = 1;
  };

  bool dashesDrawn() const { return options_.linetypes && options_.fitted && options_.screen.known; }

  // The entity's dash pattern where the fitted screen shows it; none where it is solid.
  std::optional<Dashing> dashingOf(const Entity& e, const Context& ctx) const {
    if (!dashesDrawn()) return std::nullopt;
    const Linetypes& linetypes = drawing_.linetypes;
    const LinePattern* pattern = linetypes.pattern(linetypes.nameFor(e, ctx.byBlock));
    if (pattern == nullptr) return std::nullopt;
    // The global scale, the entity's own (code 48) and that of the map multiply. A period of 0.5
    // at scale 3 and 1 pixel per unit is 1.5 pixels, below 2, so the line is solid; the negated
    // comparisons let not-a-number end the same way.
    const double scale = linetypes.globalScale() * e.number(48, 1) * mapScale(ctx.m);
    if (!(scale > 0) || !(pattern->period() * scale * options_.screen.pixelsPerUnit() >= kFinestDashPeriod))
      return std::nullopt;
    return Dashing{pattern, scale};
  }

  // A world path as its dashes and dots; false (nothing drawn) where they would be too many.
  bool layDashes(const std::vector<Vec2>& path, const Dashing& dashing) {
    // The number of pieces is estimated before one is made, so a tiny pattern on a long path does
    // not fill memory. On false the caller draws the path solid.
    if (!(piecesAlong(pathLength(path), *dashing.pattern, dashing.scale) <= kMostDashPieces))
      return false;
    const DashPieces pieces = dashPieces(path, *dashing.pattern, dashing.scale);
    for (const std::vector<Vec2>& dash : pieces.dashes) emitPolyline(dash);
    for (const Vec2 dot : pieces.dots) emit(PointShape{worldPoint(dot)});
    return true;
  }

  bool dashedConic(const Conic& worldConic, const std::optional<Dashing>& dashing) {
    return dashing && withinReach(worldConic) && layDashes(flattenConic(worldConic, tolerance_), *dashing);
  }

  // A polyline without widths, continuous in its pattern across its vertices.
  bool dashedPolyline(const Entity& e, const Context& ctx, const std::vector<PathVertex>& vertices,
                      bool closed, const Affine& map) {
    const std::optional<Dashing> dashing = dashingOf(e, ctx);
    if (!dashing) return false;
    PathPiece piece;
    piece.vertices = vertices;
    piece.closed = closed;
    std::vector<Vec2> path = pathPoints(piece, map);
    // pathPoints leaves out the closing point, without which a straight closing segment would be
    // missing.
    if (closed && !path.empty()) path.push_back(path.front());
    return layDashes(path, *dashing);
  }

  // --- the kinds ---

  void entity(const Entity& e, const Context& ctx) {
    // The order of the tests carries meaning: invisibility comes before the kind, and proxy
    // graphics are tried only after the kinds handled or refused by name. Each branch returns, so
    // an entity reaches one handler. The suffix test takes DIMENSION itself and longer names
    // ending in it.
    const std::string& k = e.kind;
    if (e.integer(60) == kInvisible) return skip(e, "invisible");
    if (k == "LINE" || k == "3DLINE") return line(e, ctx);
    if (k == "POINT") return point(e, ctx);
    if (k == "CIRCLE") return circle(e, ctx);
    if (k == "ARC") return arc(e, ctx);
    if (k == "TEXT") return text(e, ctx);
    if (k == "ATTRIB") return attribute(e, ctx);
    if (k == "SOLID" || k == "TRACE") return solid(e, ctx);
    if (k == "3DFACE") return face(e, ctx);
    if (k == "LWPOLYLINE") return lightPolyline(e, ctx);
    if (k == "POLYLINE") return polyline(e, ctx);
    if (k == "INSERT") return insert(e, ctx);
    if (k == "ELLIPSE") return ellipse(e, ctx);
    if (k == "SPLINE") return spline(e, ctx);
    if (k == "HELIX") return spline(helixSpline(e), ctx);
    if (k == "MESH") return mesh3d(e, ctx);
    if (k == "MTEXT") return mtext(e, ctx);
    if (k == "LEADER") return leader(e, ctx);
    if (k == "MULTILEADER" || k == "MLEADER") return multileader(e, ctx);
    if (k == "TOLERANCE") return toleranceFrame(e, ctx);
    if (k == "MLINE") return multiline(e, ctx);
    if (k == "HATCH") return hatch(e, ctx);
    if (k.ends_with("DIMENSION")) return dimension(e, ctx);
    if (k == "ACAD_TABLE") return table(e, ctx);
    // Standing alone an attribute definition shows its tag; in a block it is a template.
    if (k == "ATTDEF") return ctx.depth == 0 ? attribute(e, ctx) : skip(e, "attribute definition");
    if (kNotDrawn.contains(k)) return skip(e, "not drawn");
    if (kSolidBodies.contains(k)) return skip(e, "solid or surface body");
    if (k == "XLINE" || k == "RAY") return infiniteLine(e, ctx);
    if (proxyGraphics(e, ctx)) return;
    if (k.find("PROXY") != std::string::npos) return skip(e, "proxy entity");
    skip(e, "not supported");
  }

  // --- kinds drawn through a Pen ---

  void mesh3d(const Entity& e, const Context& ctx) {
    MappedPen pen(*this, ctx.m);
    if (!drawMeshEdges(e, pen)) skip(e, "mesh without faces");
  }

  void multileader(const Entity& e, const Context& ctx) {
    MappedPen pen(*this, ctx.m);
    // Content given as a block goes through the same checks and expansion as an INSERT. The
    // block's base point is moved to the origin first, then placement and the context's map apply,
    // as after runs its argument first.
    auto insertBlock = [&](std::string_view handle, const Affine& placement) {
      const Block* block = drawing_.blockOfRecord(handle);
      if (!enter(e, block, ctx)) return;
      expand(block, ctx.m.after(placement.after(translation(-block->baseX, -block->baseY))), ctx, e);
    };
    if (drawMultileader(e, drawing_.encoding, tolerance_, pen, insertBlock)) return;
    if (!proxyGraphics(e, ctx)) skip(e, "multileader without leader lines or content");
  }

  void toleranceFrame(const Entity& e, const Context& ctx) {
    MappedPen pen(*this, ctx.m);
    if (!drawToleranceFrame(e, drawing_.dimensionStyles.of(e), drawing_.encoding, pen))
      skip(e, "empty tolerance frame");
  }

  // A dimension without its block, drawn from its definition points.
  void dimensionLines(const Entity& e, const Context& ctx) {
    MappedPen pen(*this, ctx.m);
    if (!drawDimension(e, drawing_.dimensionStyles.of(e), drawing_.encoding, pen))
      skip(e, "its block is not defined, nor its kind drawn");
  }

  // An entity this reader does not know, drawn by the graphics it carries for such readers.
  bool proxyGraphics(const Entity& e, const Context& ctx) {
    const std::vector<unsigned char> stream = proxyGraphicsOf(e);
    if (stream.empty()) return false;
    MappedPen pen(*this, ctx.m);
    const ProxyDrawing drawn = drawProxyGraphics(stream, drawing_.encoding, pen);
    if (drawn.cutShort) skip(e, "proxy graphics cut short");
    if (drawn.skipped > 0) current_->skipped["proxy graphics records not drawn (rays, construction lines)"] += drawn.skipped;
    if (drawn.drawn == 0 && !drawn.cutShort) skip(e, "proxy graphics with nothing to draw");
    return true;
  }

  // A point of an entity through the map; the drawing's own texts when the map leaves it.
  Point2 pointOf(const Entity& e, int xCode, int yCode, const Affine& map) {
    // Without a change the drawing's own digits are written, which spares them a round trip
    // through a double.
    if (map.isIdentity()) return {e.numberWithText(xCode), e.numberWithText(yCode)};
    const Vec2 p = map.apply({e.number(xCode), e.number(yCode)});
    return computedPoint(p.x, p.y);
  }

  Affine objectMap(const Entity& e, const Context& ctx, int elevationCode = 30) {
    // Entities given in object coordinates are first turned into the world by their extrusion and
    // elevation, then follow the block they stand in. Light polylines pass 38, where they keep
    // their elevation.
    return ctx.m.after(objectToWorld(extrusionOf(e), e.number(elevationCode)));
  }

  void line(const Entity& e, const Context& ctx) {
    if (const std::optional<Dashing> dashing = dashingOf(e, ctx)) {
      const std::vector<Vec2> path{ctx.m.apply({e.number(10), e.number(20)}),
                                   ctx.m.apply({e.number(11), e.number(21)})};
      if (layDashes(path, *dashing)) return;
    }
    const Point2 a = pointOf(e, 10, 20, ctx.m);
    const Point2 b = pointOf(e, 11, 21, ctx.m);
    emit(LineShape{a, b});
  }

  // On the fitted screen the piece within it, a quarter pixel inside its edges; without a
  // screen there is no view to end at. The passes that find the extents leave it out, so it
  // does not widen them.
  void infiniteLine(const Entity& e, const Context& ctx) {
    if (!options_.fitted) return skip(e, "infinite line");
    if (!options_.screen.known) return;
    const ScreenMap& screen = options_.screen;
    const double inset = kViewInset / screen.scale;
    const ViewBox view{screen.lowX + inset, screen.lowY + inset,
                       screen.lowX + kScreenWidth / screen.scale - inset,
                       screen.lowY + kScreenHeight / screen.scale - inset};
    const Vec2 base = ctx.m.apply({e.number(10), e.number(20)});
    // Codes 11 and 21 are a direction, so a second point ahead is mapped and the base subtracted,
    // which cancels the map's shift: base (1, 2) and direction (0, 1) moved by (5, 5) give (6, 8)
    // - (6, 7) = (0, 1).
    const Vec2 ahead = ctx.m.apply({e.number(10) + e.number(11), e.number(20) + e.number(21)});
    const auto piece = pieceInView(base, ahead - base, e.kind == "RAY", view);
    if (!piece) return skip(e, "outside the screen");
    emit(LineShape{worldPoint(piece->from), worldPoint(piece->to)});
  }

  void point(const Entity& e, const Context& ctx) {
    const Point2 p = pointOf(e, 10, 20, ctx.m);
    emit(PointShape{p});
  }

  void circle(const Entity& e, const Context& ctx) {
    const Affine map = objectMap(e, ctx);
    const Number radius = e.numberWithText(40);
    const std::optional<Dashing> dashing = dashingOf(e, ctx);
    // With nothing to change, the circle goes out with the drawing's own digits. A negative radius
    // or a dash pattern takes the longer way through a conic, where the radius loses its sign.
    if (map.isIdentity() && radius.value >= 0 && !dashing) {
      const Point2 c = pointOf(e, 10, 20, map);
      return emit(CircleShape{c, radius});
    }
    const Conic conic = circleArc({e.number(10), e.number(20)}, std::abs(radius.value), 0, 360).mapped(map);
    if (!dashedConic(conic, dashing)) emitConic(conic);
  }

  static bool plainAngle(const Number& angle) { return angle.value >= 0 && angle.value < 360; }

  void arc(const Entity& e, const Context& ctx) {
    const Affine map = objectMap(e, ctx);
    const Number radius = e.numberWithText(40);
    const Number start = e.numberWithText(50);
    const Number end = e.numberWithText(51);
    const std::optional<Dashing> dashing = dashingOf(e, ctx);
    if (map.isIdentity() && radius.value >= 0 && !dashing) {
      const Point2 c = pointOf(e, 10, 20, map);
      return emit(ArcShape{c, radius,
                           plainAngle(start) ? start : computed(normalisedDegrees(start.value)),
                           plainAngle(end) ? end : computed(normalisedDegrees(end.value))});
    }
    const Conic conic =
        circleArc({e.number(10), e.number(20)}, std::abs(radius.value), start.value, end.value).mapped(map);
    if (!dashedConic(conic, dashing)) emitConic(conic);
  }

  std::string shownText(std::string_view raw) {
    // The cut comes last, so that it counts bytes as written and cannot split a percent code.
    return cutText(toCp437(expandPercentCodes(decodeText(raw, drawing_.encoding))), kLongestText);
  }

  // --- texts at their size ---

  // Screen pixels per drawing unit; 0 while the screen is not known (nothing is too small).
  double pixelsPerUnit() const { return options_.screen.known ? options_.screen.pixelsPerUnit() : 0; }

  // Whether a text of this height through `map` shows on the screen; one that does not is
  // counted.
  bool showsOnScreen(double height, const Affine& map) {
    // The height in rows of the converter, after the block's scale. While the screen is unknown
    // the product is 0, so the test below asks for a known screen first.
    const double rows = std::abs(height) * std::sqrt(std::abs(map.determinant())) *
                        pixelsPerUnit() * kConverterRowScale;
    if (pixelsPerUnit() > 0 && !(rows >= kSmallestTextRows)) {
      skipHere("too small to show");
      return false;
    }
    return true;
  }

  // Half a screen pixel once the screen is known: a letter's curves need no finer steps.
  double strokeTolerance() const {
    return pixelsPerUnit() > 0 ? kStrokeTolerancePixels / pixelsPerUnit() : tolerance_;
  }

  void emitStrokes(const Strokes& strokes, const Affine& map) {
    bool any = false;
    for (const std::vector<Vec2>& stroke : strokes) {
      std::vector<Vec2> world;
      world.reserve(stroke.size());
      // Strokes are mapped before they are simplified, because the tolerance is in world units.
      for (Vec2 p : stroke) world.push_back(map.apply(p));
      for (const std::vector<Vec2>& kept : simplifiedStrokes({world}, strokeTolerance())) {
        emitPolyline(kept);
        any = any || kept.size() >= 2;
      }
    }
    if (!any) skipHere("empty text");
  }

  void text(const Entity& e, const Context& ctx) {
    // Texts drawn as strokes or left out go through the pen to textRun, which decides between the
    // two. The converter's own TEXT is placed at the first point (10, 20).
    if (options_.text != TextMode::Converter)
      return penThrough(objectMap(e, ctx))
          .text(textRunOf(e, drawing_.encoding, drawing_.textHeights));
    std::string bytes = shownText(e.text(shownTextCode(e)));
    if (bytes.find_first_not_of(' ') == std::string::npos) return skip(e, "empty text");
    const Point2 at = pointOf(e, 10, 20, objectMap(e, ctx));
    emit(TextShape{at, std::move(bytes)});
  }

  // A text from a drawing step, in the coordinates `map` takes to the world.
  void textRun(const TextRun& run, const Affine& map) {
    if (options_.text == TextMode::None) return textLeftOut();
    if (options_.text == TextMode::Strokes) {
      if (showsOnScreen(run.height, map)) emitStrokes(textStrokes(run), map);
      return;
    }
    std::string bytes = cutText(toCp437(run.text), kLongestText);
    if (bytes.find_first_not_of(' ') == std::string::npos) {
      ++current_->skipped["empty text"];
      return;
    }
    // The converter's text starts at its left end: an aligned text moves back along its line by
    // the share of its width that its alignment puts before the point.
    Vec2 at = run.hasAlignment && (run.horizontal != 0 || run.vertical != 0) ? run.alignment
                                                                               : run.insertion;
    // The shift runs along the text's own direction: a centred text 10 wide, turned by 90 degrees,
    // starts 5 below its point.
    const double r = run.rotationDegrees * kPi / 180;
    const Vec2 along{std::cos(r), std::sin(r)};
    if (run.horizontal == kCentred || run.horizontal == kMiddle) at = at + (-textWidth(run) / 2) * along;
    if (run.horizontal == kRightAligned) at = at + (-textWidth(run)) * along;
    emit(TextShape{worldPoint(map.apply(at)), std::move(bytes)});
  }

  void textLeftOut() { skipHere("text left out (--text=none)"); }

  void attribute(const Entity& e, const Context& ctx) {
    if ((e.integer(70) & kAttributeInvisible) != 0) return skip(e, "invisible attribute");
    text(e, ctx);
  }

  void solid(const Entity& e, const Context& ctx) {
    const Affine map = objectMap(e, ctx);
    const Point2 a = pointOf(e, 10, 20, map);
    const Point2 b = pointOf(e, 11, 21, map);
    const Point2 c = pointOf(e, 12, 22, map);
    // The first three corners always make a triangle. The second is added only for a fourth corner
    // that differs from the third, the usual way of marking a three-cornered solid.
    emit(SolidShape{a, b, c});
    if (!e.has(13) && !e.has(23)) return;
    const Point2 d = pointOf(e, 13, 23, map);
    if (d.x.value == c.x.value && d.y.value == c.y.value) return;
    // The corners go 1 2 4 3 around the outline: the second triangle is 2 4 3.
    emit(SolidShape{b, d, c});
  }

  void face(const Entity& e, const Context& ctx) {
    Vec2 corner[4];
    for (int i = 0; i < 4; ++i) corner[i] = ctx.m.apply({e.number(10 + i), e.number(20 + i)});
    // A face with three corners repeats the third: its third edge then has no length and is
    // skipped, and the fourth edge closes the triangle.
    if (!e.has(13)) corner[3] = corner[2];
    // Bit i hides the edge that starts at corner i, so the value 4 hides the edge from the third
    // corner to the fourth.
    const int invisible = e.integer(70);
    for (int i = 0; i < 4; ++i) {
      const Vec2 a = corner[i];
      const Vec2 b = corner[(i + 1) % 4];
      if ((invisible & (1 << i)) == 0 && (a.x != b.x || a.y != b.y)) emitLine(a, b);
    }
  }

  // Segments of a polyline in object coordinates, through `map`.
  void polylineSegments(const std::vector<PathVertex>& vertices, bool closed, const Affine& map) {
    const std::size_t count = vertices.size();
    const std::size_t segments = closed ? count : (count == 0 ? 0 : count - 1);
    for (std::size_t i = 0; i < segments; ++i) {
      const PathVertex& from = vertices[i];
      const PathVertex& to = vertices[(i + 1) % count];
      if (from.p.x == to.p.x && from.p.y == to.p.y) continue;
      if (from.bulge == 0 || !std::isfinite(from.bulge)) {
        emitLine(map.apply(from.p), map.apply(to.p));
      } else {
        // The arc is mapped as a conic, so it stays an arc under an even scale and becomes short
        // lines under an uneven one.
        emitConic(bulgeArc(from.p, to.p, from.bulge).mapped(map));
      }
    }
  }

  void lightPolyline(const Entity& e, const Context& ctx) {
    const std::vector<PathVertex> vertices = lightPolylineVertices(e);
    const bool closed = (e.integer(70) & kPolylineClosed) != 0;
    const Affine map = objectMap(e, ctx, 38);
    // Widths are tried first, then dashes, then plain segments. Each step draws nothing when it
    // returns false, so a polyline is not drawn twice, and one drawn with widths gets no dashes.
    if (widePolyline(vertices, closed, map)) return;
    if (dashedPolyline(e, ctx, vertices, closed, map)) return;
    polylineSegments(vertices, closed, map);
  }

  void polyline(const Entity& e, const Context& ctx) {
    const int flags = e.integer(70);
    const bool closed = (flags & kPolylineClosed) != 0;
    if ((flags & kPolyfaceMesh) != 0) return polyface(e, ctx);
    if ((flags & kPolygonMesh) != 0) return mesh(e, ctx);
    std::vector<PathVertex> vertices;
    const double startWidth = e.number(40), endWidth = e.number(41);
    for (const Entity& v : e.children) {
      // These vertices only steer a spline; the curve itself is in the other vertices.
      if ((v.integer(70) & kVertexSplineFrame) != 0) continue;
      vertices.push_back({{v.number(10), v.number(20)}, v.number(42), v.number(40, startWidth),
                          v.number(41, endWidth)});
    }
    if ((flags & kPolyline3d) != 0) {
      // A 3D polyline is in world coordinates already, so the extrusion is not applied, and
      // neither bulges nor widths count.
      for (PathVertex& v : vertices) v.bulge = 0;
      if (dashedPolyline(e, ctx, vertices, closed, ctx.m)) return;
      return polylineSegments(vertices, closed, ctx.m);
    }
    const Affine map = objectMap(e, ctx);
    if (widePolyline(vertices, closed, map)) return;
    if (dashedPolyline(e, ctx, vertices, closed, map)) return;
    polylineSegments(vertices, closed, map);
  }

  void mesh(const Entity& e, const Context& ctx) {
    const int flags = e.integer(70);
    const auto m = static_cast<std::size_t>(std::max(0, e.integer(71)));
    const auto n = static_cast<std::size_t>(std::max(0, e.integer(72)));
    std::vector<Vec2> points;
    for (const Entity& v : e.children) points.push_back(ctx.m.apply({v.number(10), v.number(20)}));
    // The check keeps at() within the list. Its rows follow one another: with 4 columns, point (1,
    // 2) is number 6.
    if (m == 0 || n == 0 || points.size() < m * n) return skip(e, "mesh without its vertices");
    const bool closedM = (flags & kPolylineClosed) != 0;
    const bool closedN = (flags & kMeshClosedN) != 0;
    auto at = [&](std::size_t i, std::size_t j) { return points[i * n + j]; };
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        // Each point draws to its right and to the next row, so an inner edge is drawn once. A
        // closed direction wraps round, but not with a single point, which would join itself.
        if (j + 1 < n || (closedN && n > 1)) emitLine(at(i, j), at(i, (j + 1) % n));
        if (i + 1 < m || (closedM && m > 1)) emitLine(at(i, j), at((i + 1) % m, j));
      }
  }

  // Each visible edge once, though the faces on both sides of it name it.
  void polyface(const Entity& e, const Context& ctx) {
    // The faces refer to points by number, so the points are gathered before the first face is
    // read.
    std::vector<Vec2> points;
    for (const Entity& v : e.children) {
      const int flags = v.integer(70);
      if ((flags & kVertexPolyface) != 0 && (flags & kVertexMesh) != 0)
        points.push_back(ctx.m.apply({v.number(10), v.number(20)}));
    }
    std::unordered_set<std::size_t> drawn;
    for (const Entity& v : e.children) {
      const int flags = v.integer(70);
      if ((flags & kVertexPolyface) == 0 || (flags & kVertexMesh) != 0) continue;
      std::vector<int> corners;
      for (int code = 71; code <= 74; ++code)
        if (const int index = v.integer(code); index != 0) corners.push_back(index);
      for (std::size_t i = 0; i < corners.size(); ++i) {
        const int from = corners[i];
        // The sign belongs to the edge that starts at a corner, so it is dropped from the corner
        // at the far end.
        const int to = std::abs(corners[(i + 1) % corners.size()]);
        if (from < 0) continue;  // an invisible edge
        const auto a = static_cast<std::size_t>(from);
        const auto b = static_cast<std::size_t>(to);
        if (a < 1 || b < 1 || a > points.size() || b > points.size() || a == b) continue;
        // Both directions of an edge give one key: with 10 points, 3 to 7 and 7 to 3 both give 3 *
        // 11 + 7 = 40. The factor exceeds the largest number, so no two edges share a key.
        if (drawn.insert(std::min(a, b) * (points.size() + 1) + std::max(a, b)).second)
          emitLine(points[a - 1], points[b - 1]);
      }
    }
  }

  // Says whether a block may be drawn and reports the reason when not, so callers just stop. The
  // search of the stack finds a block that inserts itself directly or through others, and the
  // depth limit bounds the recursion of entity and expand.
  bool enter(const Entity& e, const Block* block, const Context& ctx) {
    if (block == nullptr) return skip(e, "its block is not defined"), false;
    if (block->external) return skip(e, "external reference"), false;
    if (std::find(ctx.stack.begin(), ctx.stack.end(), block) != ctx.stack.end())
      return skip(e, "its block inserts itself"), false;
    if (ctx.depth >= kDeepestNesting) return skip(e, "nested too deep"), false;
    return true;
  }

  // `owner` is the entity that draws the block: its linetype is the one BYBLOCK takes.
  void expand(const Block* block, const Affine& map, const Context& ctx, const Entity& owner) {
    // The linetype name is resolved in the outer context, so BYBLOCK on a nested reference can
    // pass the outer block's linetype further in. The lookup is left out where no dashes are
    // drawn.
    Context inner{map, ctx.depth + 1, ctx.stack,
                  dashesDrawn() ? std::string(drawing_.linetypes.nameFor(owner, ctx.byBlock)) : std::string()};
    inner.stack.push_back(block);
    // The flag is put back, not cleared, since the block may itself stand in another.
    const bool wasNested = nested_;
    nested_ = true;
    for (const Entity& child : block->entities) {
      // Hidden layers are tested for each child by its own layer, except for layer 0, whose
      // children are drawn even when it is hidden.
      if (drawing_.layerHidden(child.layer()) && upperCased(trimmedText(child.layer())) != "0") {
        skip(child, "on a layer that is off or frozen");
        continue;
      }
      entity(child, inner);
    }
    nested_ = wasNested;
  }

  void insert(const Entity& e, const Context& ctx) {
    const Block* block = drawing_.block(e.text(2));
    if (enter(e, block, ctx)) {
      // A missing, zero or negative count means one copy. The product is a double, as two large
      // counts could overflow an int.
      const int columns = std::max(1, e.integer(70, 1));
      const int rows = std::max(1, e.integer(71, 1));
      const double copies = static_cast<double>(columns) * rows;
      const Affine toWorld = objectMap(e, ctx);
      // The steps apply from the inside out: base point to the origin, scale, array offset,
      // rotation, insertion point, then object to world. The offset comes after the scale and
      // before the rotation, so spacing is turned but not scaled: column 2 at spacing 10 under 90
      // degrees moves by (0, 20).
      const Affine placed = translation(e.number(10), e.number(20)).after(rotationDegrees(e.number(50)));
      const Affine scaled =
          scaling(e.number(41, 1), e.number(42, 1)).after(translation(-block->baseX, -block->baseY));
      auto copyAt = [&](int row, int column) {
        const Affine offset = translation(column * e.number(44), row * e.number(45));
        expand(block, toWorld.after(placed.after(offset.after(scaled))), ctx, e);
      };
      const std::size_t madeBefore = made_;
      // The first copy shows what each one makes: when it drew nothing, the others would skip
      // the same and are only counted; else the array is held to the bound before it is walked.
      if (copies == 1 || drawsNothing([&] { copyAt(0, 0); }, copies - 1)) {
        // A single copy has not been drawn yet, as the test above ends at copies == 1. In an
        // array, drawsNothing has drawn the first one as part of its answer.
        if (copies == 1) copyAt(0, 0);
      } else {
        const double perCopy = static_cast<double>(made_ - madeBefore);
        // Five shapes before and 30 from the first of 10 x 10 copies give 35 + 30 * 99 = 3005.
        // Refusing here saves drawing up to the bound before emit would throw.
        const double needed = static_cast<double>(made_) + perCopy * (copies - 1);
        boundNeeded_ = std::max(boundNeeded_, needed);
        if (needed > static_cast<double>(options_.mostShapes))
          throw TooManyShapes("the block " + block->name + ", inserted " +
                              (ctx.depth > 0 ? "in the block " + ctx.stack.back()->name + " " : "") +
                              std::to_string(columns) + " x " + std::to_string(rows) +
                              " times, would bring the entities written beyond " +
                              std::to_string(options_.mostShapes) + bound());
        for (int row = 0; row < rows; ++row)
          for (int column = 0; column < columns; ++column)
            if (row > 0 || column > 0) copyAt(row, column);
      }
    }
    // The attributes carry their final positions, so they are drawn once in the outer context,
    // whatever the array, and even when the block could not be entered.
    for (const Entity& attribute : e.children) entity(attribute, ctx);
  }

  // Runs the first copy of an insert; when it drew nothing (an empty block, or one whose
  // entities are all skipped), the other copies would skip the same: their skips are counted
  // `others` times more and true is returned. Coordinates out of reach depend on the place, so
  // a copy that met them is no guide.
  template <typename Copy>
  bool drawsNothing(Copy&& firstCopy, double others) {
    const std::size_t madeBefore = made_;
    const std::map<std::string, std::size_t> skippedBefore = current_->skipped;
    firstCopy();
    if (made_ != madeBefore) return false;
    auto countIn = [](const std::map<std::string, std::size_t>& counts, const std::string& reason) {
      const auto found = counts.find(reason);
      return found == counts.end() ? std::size_t{0} : found->second;
    };
    std::map<std::string, std::size_t>& skipped = current_->skipped;
    if (countIn(skipped, kTooLarge) != countIn(skippedBefore, kTooLarge)) return false;
    for (auto& [reason, count] : skipped) {
      // A reason that rose from 2 to 5 with 9 other copies gains 3 * 9 and ends at 32. The sum is
      // made in doubles and capped before it is turned back into an integer, which a huge array
      // might otherwise overflow.
      const double more = static_cast<double>(count - countIn(skippedBefore, reason)) * others;
      count = static_cast<std::size_t>(std::min(static_cast<double>(count) + more, kMostSkipCount));
    }
    return true;
  }

  std::string bound() const {
    return options_.mostShapes == kMostShapes
               ? " (--most-entities raises the bound)"
               : "";
  }

  void dimension(const Entity& e, const Context& ctx) {
    const Block* block = drawing_.block(e.text(2));
    // Only the plain kind can be drawn without its block; for other kinds enter reports the
    // missing block. The block is expanded with the context's map alone, as its contents already
    // stand where the dimension is.
    if (block == nullptr && e.kind == "DIMENSION") return dimensionLines(e, ctx);
    if (!enter(e, block, ctx)) return;
    expand(block, ctx.m, ctx, e);
  }

  // A table draws its anonymous block moved to its insertion point.
  void table(const Entity& e, const Context& ctx) {
    const Block* block = drawing_.block(e.text(2));
    if (!enter(e, block, ctx)) return;
    expand(block, ctx.m.after(translation(e.number(10), e.number(20))), ctx, e);
  }

  void leader(const Entity& e, const Context& ctx) {
    MappedPen pen(*this, ctx.m);
    if (!drawLeader(e, drawing_.dimensionStyles.of(e), tolerance_, pen))
      skip(e, "leader without its vertices");
  }

  void multiline(const Entity& e, const Context& ctx) {
    std::vector<std::vector<Vec2>> elements = multilineElements(e);
    if (elements.empty()) return skip(e, "multiline without its vertices");
    for (std::vector<Vec2>& points : elements) {
      for (Vec2& p : points) p = ctx.m.apply(p);
      emitPolyline(points);
    }
  }

  void ellipse(const Entity& e, const Context& ctx) {
    const Vec3 normal = extrusionOf(e);
    const Vec3 major{e.number(11), e.number(21), e.number(31)};
    const double ratio = e.number(40, 1);
    const double n = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    const Vec3 z = n > 0 ? Vec3{normal.x / n, normal.y / n, normal.z / n} : Vec3{0, 0, 1};
    // The cross product of the normal and the major axis, times the ratio: normal (0, 0, 1), major
    // (4, 0, 0) and ratio 0.5 give (0, 2, 0). It is worked out in space, and dropping z afterwards
    // gives the ellipse as seen from above.
    const Vec3 minor{ratio * (z.y * major.z - z.z * major.y), ratio * (z.z * major.x - z.x * major.z),
                     ratio * (z.x * major.y - z.y * major.x)};
    double t0 = e.number(41, 0);
    double t1 = e.number(42, kTwoPi);
    if (!std::isfinite(t0) || !std::isfinite(t1)) return skip(e, "no parameters");
    t0 = std::fmod(t0, kTwoPi);
    t1 = std::fmod(t1, kTwoPi);
    // After fmod a full ellipse from 0 to 2 pi reads 0 to 0, and the added turn makes it whole
    // again. The margin treats ends that differ by rounding as a full turn.
    if (t1 <= t0 + 1e-12) t1 += kTwoPi;
    const Conic world = Conic{{e.number(10), e.number(20)}, {major.x, major.y}, {minor.x, minor.y}, t0, t1}
                            .mapped(ctx.m);
    if (!dashedConic(world, dashingOf(e, ctx))) emitConic(world);
  }

  void spline(const Entity& e, const Context& ctx) {
    NurbsCurve curve;
    curve.degree = e.integer(71, 3);
    std::vector<Vec2> fit;
    std::optional<Vec2> startTangent, endTangent;
    // A y value belongs to the latest x of its kind, so the pairs must be read in file order; a y
    // ahead of its x is dropped.
    for (const GroupPair& pair : e.pairs) {
      switch (pair.code) {
        case 40: curve.knots.push_back(numberOf(pair)); break;
        case 41: curve.weights.push_back(numberOf(pair)); break;
        case 10: curve.points.push_back({numberOf(pair), 0}); break;
        case 20: if (!curve.points.empty()) curve.points.back().y = numberOf(pair); break;
        case 11: fit.push_back({numberOf(pair), 0}); break;
        case 21: if (!fit.empty()) fit.back().y = numberOf(pair); break;
        case 12: startTangent = Vec2{numberOf(pair), 0}; break;
        case 22: if (startTangent) startTangent->y = numberOf(pair); break;
        case 13: endTangent = Vec2{numberOf(pair), 0}; break;
        case 23: if (endTangent) endTangent->y = numberOf(pair); break;
        default: break;
      }
    }
    for (Vec2& p : curve.points) p = ctx.m.apply(p);
    for (Vec2& p : fit) p = ctx.m.apply(p);
    // Tangents are directions, so they take the map without its shift.
    if (startTangent) startTangent = ctx.m.linear(*startTangent);
    if (endTangent) endTangent = ctx.m.linear(*endTangent);
    auto draw = [&](const std::vector<Vec2>& path) {
      const std::optional<Dashing> dashing = dashingOf(e, ctx);
      if (!dashing || !layDashes(path, *dashing)) emitPolyline(path);
    };
    // Control points win; fit points are used only when there are fewer than two control points or
    // repaired refuses the curve.
    if (curve.points.size() >= 2 && repaired(curve)) return draw(flattenNurbs(curve, tolerance_));
    if (fit.size() >= 2) {
      if ((e.integer(70) & kSplineClosed) != 0) fit.push_back(fit.front());
      return draw(throughFitPoints(fit, startTangent, endTangent, tolerance_));
    }
    skip(e, "spline without points");
  }

  void mtext(const Entity& e, const Context& ctx) {
    penThrough(ctx.m).mtext(mtextRunOf(e, drawing_.encoding, drawing_.textHeights));
  }

  // The converter's TEXTs of an MTEXT: one per line, placed by the attachment point with an
  // estimated character width.
  void mtextRun(const MTextRun& run, const Affine& map) {
    if (options_.text == TextMode::None) return textLeftOut();
    if (options_.text == TextMode::Strokes) {
      if (showsOnScreen(run.height, map)) emitStrokes(mtextStrokes(run), map);
      return;
    }
    const std::vector<std::u32string> lines = mtextLines(run.contents);
    const double height = run.height;
    const double pitch = height * kMtextLineSpacing * run.lineSpacing;
    const Vec2 xAxis = run.xAxis;
    const Vec2 yAxis{-xAxis.y, xAxis.x};
    // The attachment counts 1 to 9 in rows from the top left, so 5 is row 1, column 1, the centre.
    // The clamp keeps other values from giving a row or column that does not exist.
    const int attachment = std::clamp(run.attachment, 1, 9);
    const int row = (attachment - 1) / 3;     // top, middle, bottom
    const int column = (attachment - 1) % 3;  // left, centre, right
    // Three lines of height 3 at pitch 5 are 3 + 10 = 13 high. Attached at the top their baselines
    // are at -3, -8 and -13, in the middle at 3.5, -1.5 and -6.5, at the bottom at 10, 5 and 0.
    const double total = height + pitch * static_cast<double>(lines.size() - 1);
    const double top = row == 0 ? 0 : row == 1 ? total / 2 : total;
    const Vec2 origin = run.insertion;
    bool any = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string bytes = cutText(toCp437(expandPercentCodes(lines[i])), kLongestText);
      while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
      // A blank line writes nothing but keeps its place, since the offset goes by the index i.
      if (bytes.empty()) continue;
      const double width = kMtextCharWidth * height * static_cast<double>(bytes.size());
      const double dx = column == 0 ? 0 : column == 1 ? -width / 2 : -width;
      const double dy = top - height - pitch * static_cast<double>(i);
      const Vec2 at = map.apply(origin + dx * xAxis + dy * yAxis);
      emit(TextShape{worldPoint(at), std::move(bytes)});
      any = true;
    }
    if (!any) ++current_->skipped[nested_ ? "MTEXT in a block: empty text" : "empty text"];
  }

  // A hatch's area by its style, in the coordinates `map` leads to: every path by the even-odd
  // rule, the outermost area alone (islands within islands left open), or the outermost
  // boundary alone.
  std::vector<std::vector<Vec2>> hatchRings(const Entity& e, const Affine& map) {
    std::vector<std::vector<Vec2>> rings;
    for (const HatchPath& path : hatchPaths(e)) {
      std::vector<Vec2> ring;
      for (const PathPiece& piece : path.pieces) {
        const std::vector<Vec2> points = pathPoints(piece, map);
        ring.insert(ring.end(), points.begin(), points.end());
      }
      if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    const int style = e.integer(75);
    std::size_t corners = 0;
    for (const std::vector<Vec2>& ring : rings) corners += ring.size();
    if (style != kHatchOuterStyle && style != kHatchIgnoreStyle) return rings;
    if (corners > kMostFillCorners) return {};  // too many to nest: the boundary stands in
    // Depth 0 is an outer ring and depth 1 a hole in it. The outer style keeps both; the ignore
    // style keeps depth 0, so the holes are filled.
    const int deepest = style == kHatchOuterStyle ? 1 : 0;
    const std::vector<int> depths = nestingDepths(rings);
    std::vector<std::vector<Vec2>> kept;
    for (std::size_t i = 0; i < rings.size(); ++i)
      if (depths[i] <= deepest) kept.push_back(std::move(rings[i]));
    return kept;
  }

  // A pattern hatch as its lines within the area; false where the boundary should stand in
  // (the screen not known yet, no pattern lines, too many of them, or none inside).
  bool patternHatch(const Entity& e, const Affine& map) {
    if (!options_.screen.known) return false;
    const std::vector<PatternLine> lines = hatchPatternLines(e);
    if (lines.empty()) return false;
    double densest = std::numeric_limits<double>::infinity();
    for (const PatternLine& line : lines)
      if (lineSpacing(line) > 0) densest = std::min(densest, lineSpacing(line));
    if (densest * mapScale(map) * options_.screen.pixelsPerUnit() < kClosestPatternLines)
      return emitFill(hatchRings(e, map));
    // The pattern is laid in the hatch's own plane, then carried into the world.
    const double scale = mapScale(map);
    const double worldTolerance = tolerance_;
    // pathPoints reads the member, so it is changed for this one call and must be put back at
    // once, or later curves would be flattened too finely or too coarsely. At scale 10 a tolerance
    // of 0.5 becomes 0.05.
    if (scale > 0) tolerance_ /= scale;
    const std::vector<std::vector<Vec2>> rings = hatchRings(e, Affine{});
    tolerance_ = worldTolerance;
    const auto pieces = patternPieces(lines, rings, kMostPatternPieces);
    // No value means the limit was passed; an empty list means no line met the area. Both leave
    // the boundary to the caller, but only the first is reported.
    if (!pieces) {
      ++current_->skipped["pattern lines beyond " + std::to_string(kMostPatternPieces) + ", boundary drawn"];
      return false;
    }
    if (pieces->empty()) return false;
    for (const Segment2& piece : *pieces) {
      const Vec2 a = map.apply(piece.from), b = map.apply(piece.to);
      // A piece without length is a dot of the pattern and would vanish as a line.
      if (a.x == b.x && a.y == b.y) emit(PointShape{worldPoint(a)});
      else emitLine(a, b);
    }
    return true;
  }

  void hatch(const Entity& e, const Context& ctx) {
    const std::vector<PathPiece> pieces = hatchBoundary(e);
    if (pieces.empty()) return skip(e, "no boundary");
    const Affine map = objectMap(e, ctx);
    if (options_.fills) {
      const bool solid = (e.integer(70) & kHatchSolidFill) != 0;
      // False from either leads to the boundary below, and neither has drawn anything by then.
      if (solid ? emitFill(hatchRings(e, map)) : patternHatch(e, map)) return;
    }
    for (PathPiece piece : pieces) {
      switch (piece.kind) {
        case PathPiece::Kind::Polyline: polylineSegments(piece.vertices, piece.closed, map); break;
        case PathPiece::Kind::Conic: emitConic(piece.conic.mapped(map)); break;
        case PathPiece::Kind::Spline:
          for (Vec2& p : piece.spline.points) p = map.apply(p);
          if (repaired(piece.spline)) emitPolyline(flattenNurbs(piece.spline, tolerance_));
          break;
        case PathPiece::Kind::FitCurve:
          for (Vec2& p : piece.fit) p = map.apply(p);
          emitPolyline(throughFitPoints(piece.fit, {}, {}, tolerance_));
          break;
      }
    }
  }

  // --- the six kinds as the converter reads them ---

  void passThrough(const Entity& e) {
    // Numbers keep the drawing's own digits and no map, layer or visibility is considered, but
    // emit still applies its range and bound.
    if (!isSixKinds(e.kind)) return skip(e, "not one of the six kinds (--no-explode)");
    auto number = [&e](int code) { return e.numberWithText(code); };
    if (e.kind == "LINE") return emit(LineShape{{number(10), number(20)}, {number(11), number(21)}});
    if (e.kind == "CIRCLE") return emit(CircleShape{{number(10), number(20)}, number(40)});
    if (e.kind == "ARC")
      return emit(ArcShape{{number(10), number(20)}, number(40), number(50), number(51)});
    if (e.kind == "POINT") return emit(PointShape{{number(10), number(20)}});
    if (e.kind == "SOLID")
      return emit(SolidShape{{number(10), number(20)}, {number(11), number(21)}, {number(12), number(22)}});
    std::string bytes(e.text(1));
    std::erase(bytes, '\0');
    emit(TextShape{{number(10), number(20)}, cutText(std::move(bytes), kLongestPassedText)});
  }

  const Drawing& drawing_;
  const ExplodeOptions& options_;
  Report& report_;
  ShapeSink& sink_;
  double tolerance_;
  // Set by take: the entry of the entity being drawn, which for a child in a block is that of the
  // outermost reference.
  KindReport* current_ = nullptr;
  // The current entity's counts of what it made, by kind, found once per entity.
  std::array<std::size_t*, std::variant_size_v<Shape>> madeCounts_{};
  bool nested_ = false;
  std::size_t made_ = 0;
  double boundNeeded_ = 0;
};

namespace {

struct ShapeList final : ShapeSink {
  std::vector<Shape> shapes;
  void shape(Shape&& shape) override { shapes.push_back(std::move(shape)); }
};

}  // namespace

const char* kindName(std::size_t kind) {
  // The order must follow the alternatives of Shape, since its index picks the name; the index
  // must be below 6.
  static constexpr const char* kNames[] = {"LINE", "CIRCLE", "ARC", "TEXT", "SOLID", "POINT"};
  return kNames[kind];
}

const char* kindName(const Shape& shape) { return kindName(shape.index()); }

void ToleranceRange::Range::add(double v) {
  low = any ? std::min(low, v) : v;
  high = any ? std::max(high, v) : v;
  any = true;
}

void ToleranceRange::add(const Entity& entity) {
  for (const GroupPair& pair : entity.pairs) {
    // Only codes 10 and 20 of the entity itself are looked at, not its children or the block it
    // inserts. A number that cannot be read is left out here instead of ending the pass.
    if (pair.code != 10 && pair.code != 20) continue;
    double value = 0;
    try {
      value = numberOf(pair);
    } catch (const ReadFailure&) {
      continue;
    }
    if (std::abs(value) <= kLargestCoordinate) (pair.code == 10 ? x_ : y_).add(value);
  }
}

double ToleranceRange::tolerance() const {
  // A range of 3000 by 4000 has a diagonal of 5000 and gives 0.5; a single point, with no
  // diagonal, gives the bare share, 0.0001.
  const double diagonal = std::hypot(x_.high - x_.low, y_.high - y_.low);
  return diagonal > 0 ? diagonal * kToleranceShare : kToleranceShare;
}

double defaultTolerance(const Drawing& drawing) {
  ToleranceRange range;
  for (const Entity& e : drawing.entities) range.add(e);
  return range.tolerance();
}

EntityExploder::EntityExploder(const Drawing& drawing, const ExplodeOptions& options,
                               Report& report, ShapeSink& sink, std::size_t madeBefore)
    : exploder_(std::make_unique<Exploder>(drawing, options, report, sink, madeBefore)) {}

// Defined here, where Exploder is a complete type, as the owning pointer needs it to delete the
// object.
EntityExploder::~EntityExploder() = default;

void EntityExploder::take(const Entity& entity) { exploder_->take(entity); }

std::size_t EntityExploder::made() const { return exploder_->made(); }

double EntityExploder::boundNeeded() const { return exploder_->boundNeeded(); }

std::vector<Shape> explode(const Drawing& drawing, const ExplodeOptions& options, Report& report) {
  ShapeList list;
  Exploder exploder(drawing, options, report, list);
  for (const Entity& e : drawing.entities) exploder.take(e);
  // A member of a local is not moved on its own, so the move is written out to save a copy of the
  // list.
  return std::move(list.shapes);
}

}  // namespace quilmar::prep
