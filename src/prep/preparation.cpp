#include "prep/preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "prep/body_writer.h"
#include "prep/dos_writer.h"
#include "prep/drawing.h"
#include "prep/dxf_reader.h"
#include "prep/explode.h"
#include "prep/extents.h"
#include "prep/ordered_jobs.h"
#include "prep/converter_screen.h"
#include "prep/screen_statements.h"
#include "prep/shown_text.h"
#include "prep/small_circles.h"

namespace quilmar::prep {
namespace {

constexpr double kFitTolerance = 0.25;  // screen pixels
// From here on the converter writes whole numbers in exponent form, which Free Pascal does not
// take for the Graph procedures' integer parameters.
constexpr double kExponentFormFrom = 1e7;

std::string counted(const std::map<std::string, std::size_t>& counts) {
  std::string text;
  for (const auto& [name, count] : counts) {
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + shown(name);
  }
  return text;
}

ScreenMap screenMapOf(const Extents& box) { return {fitScale(box), box.minX, box.minY, true}; }

}  // namespace

namespace {

constexpr std::size_t kReleaseEvery = std::size_t{8} << 20;
// A piece of the body made on a thread is held until it is written: one that grows beyond this
// (a large block array) is left to the writing thread, which writes as it makes.
constexpr std::size_t kMostPieceText = std::size_t{8} << 20;
// Pieces made and waiting, beyond one per thread, so that a thread seldom waits for the writer.
constexpr std::size_t kPiecesAheadOfThreads = 2;

using Release = std::function<void(std::size_t)>;

// Every entity of a pass, the bytes behind it released every few megabytes.
template <typename Take>
void eachEntity(EntityStream& stream, const Release& release, Take&& take) {
  Entity entity;
  std::size_t released = 0;
  while (stream.next(entity)) {
    take(entity);
    if (release && stream.offset() - released >= kReleaseEvery) {
      released = stream.offset();
      release(released);
    }
  }
}

// The header, layers and blocks held, and the default tolerance, from a first pass; and the
// ENTITIES sections cut into chunks of whole entities.
struct HeldDrawing {
  Drawing drawing;
  double tolerance = 0;
  bool binary = false;
  bool hadEntities = false;
  PairLayout layout;
  std::vector<PairStretch> chunks;
};

// The span joined to the last chunk when it follows it and the chunk is still short of
// `chunkBytes`.
void addSpan(std::vector<PairStretch>& chunks, const PairStretch& span, std::size_t chunkBytes) {
  if (!chunks.empty() && chunks.back().end == span.from.offset &&
      chunks.back().end - chunks.back().from.offset < chunkBytes)
    chunks.back().end = span.end;
  else
    chunks.push_back(span);
}

// `chunkBytes` 0: no chunks.
HeldDrawing holdDrawing(std::string_view bytes, const Release& release, std::size_t chunkBytes) {
  HeldDrawing held;
  EntityStream stream(bytes, &held.drawing, PairsKept::PointCodes);
  ToleranceRange range;
  eachEntity(stream, release, [&](const Entity& entity) {
    range.add(entity);
    if (chunkBytes > 0) addSpan(held.chunks, stream.lastSpan(), chunkBytes);
  });
  held.tolerance = range.tolerance();
  held.binary = stream.binary();
  held.hadEntities = stream.hadEntities();
  held.layout = stream.layout();
  return held;
}

template <typename Take>
void explodeEach(std::string_view bytes, const Drawing& drawing, const ExplodeOptions& how,
                 Report& report, const Release& release, Take&& take) {
  struct Forward final : ShapeSink {
    Take& take;
    explicit Forward(Take& t) : take(t) {}
    void shape(Shape&& shape) override { take(std::move(shape)); }
  } sink(take);
  EntityExploder exploder(drawing, how, report, sink);
  EntityStream stream(bytes, nullptr);
  eachEntity(stream, release, [&exploder](const Entity& entity) { exploder.take(entity); });
}

// The extents of what an explosion makes, before anything else is done to it.
Extents extentsOfExplosion(std::string_view bytes, const Drawing& drawing,
                           const ExplodeOptions& how, const Release& release) {
  Report ignored;
  GrowingExtents box;
  explodeEach(bytes, drawing, how, ignored, release, [&box](Shape&& shape) { box.add(shape); });
  return box.box();
}

// Without --fit a shape is written as it is made, an unsafe fill outlined.
template <typename Take>
class PlainShapes final : public ShapeSink {
 public:
  PlainShapes(bool explode, Report& report, Take take)
      : explode_(explode), report_(report), take_(std::move(take)) {}
  void shape(Shape&& shape) override {
    if (!explode_) return take_(std::move(shape));
    outlineIfUnsafe(std::move(shape), report_, take_);
  }

 private:
  bool explode_;
  Report& report_;
  Take take_;
};

void addReport(Report& into, const Report& later) {
  for (const auto& [name, kind] : later.kinds) {
    KindReport& to = into.kinds[name];
    to.read += kind.read;
    for (const auto& [made, count] : kind.made) to.made[made] += count;
    for (const auto& [reason, count] : kind.skipped) to.skipped[reason] += count;
  }
}

// Whether a skip count would reach the bound where it stops growing.
bool wouldSaturate(const Report& report, const Report& later) {
  for (const auto& [name, kind] : later.kinds) {
    const auto before = report.kinds.find(name);
    for (const auto& [reason, count] : kind.skipped) {
      std::size_t earlier = 0;
      if (before != report.kinds.end())
        if (const auto found = before->second.skipped.find(reason); found != before->second.skipped.end())
          earlier = found->second;
      if (static_cast<double>(earlier) + static_cast<double>(count) >= kMostSkipCount) return true;
    }
  }
  return false;
}

// A chunk's piece made on a thread, with what it takes to be written in order.
struct ChunkPiece {
  BodyPiece piece;
  Report report;
  std::size_t made = 0;
  double boundNeeded = 0;
  bool complete = false;  // else the writing thread makes the chunk again, as its own
};

struct PieceTooLarge {};

// Every entity of one chunk through `exploder`.
void explodeChunk(std::string_view bytes, const HeldDrawing& held, std::size_t chunk,
                  EntityExploder& exploder) {
  EntityStream stream(bytes, held.layout, held.chunks[chunk]);
  Entity entity;
  while (stream.next(entity)) exploder.take(entity);
}

// The chunks exploded on threads, the pieces written in order. A chunk whose explosion failed,
// grew too large, or could go otherwise after what came before (the bound on the shapes, a
// count that stops growing) is made again on this thread after the ones before it, where it
// goes exactly as it would have gone with one thread.
void explodeInChunks(std::string_view bytes, const HeldDrawing& held, const ExplodeOptions& how,
                     std::size_t threads, Report& report, BodyWriter& writer,
                     const Release& release) {
  const std::size_t ahead = threads + kPiecesAheadOfThreads;
  std::vector<ChunkPiece> pieces(ahead);
  const auto make = [&](std::size_t chunk) {
    ChunkPiece& made = pieces[chunk % ahead];
    made.piece.clear();
    made.report = {};
    made.complete = false;
    try {
      PlainShapes sink(how.explode, made.report, [&made](Shape&& shape) {
        made.piece.add(shape);
        if (made.piece.text.size() > kMostPieceText) throw PieceTooLarge{};
      });
      EntityExploder exploder(held.drawing, how, made.report, sink);
      explodeChunk(bytes, held, chunk, exploder);
      made.made = exploder.made();
      made.boundNeeded = exploder.boundNeeded();
      made.complete = true;
    } catch (...) {
      // Left incomplete: the writing thread makes the chunk again and meets the failure there.
    }
  };
  const auto makeHere = [&](std::size_t chunk, std::size_t madeBefore) {
    PlainShapes sink(how.explode, report, [&writer](Shape&& shape) { writer.write(shape); });
    EntityExploder exploder(held.drawing, how, report, sink, madeBefore);
    explodeChunk(bytes, held, chunk, exploder);
    return exploder.made();
  };
  OrderedJobs jobs(held.chunks.size(), threads, ahead, make);
  std::size_t made = 0;
  std::size_t released = 0;
  for (std::size_t taken = 0; taken < held.chunks.size(); ++taken) {
    const std::size_t chunk = jobs.next();
    const ChunkPiece& piece = pieces[chunk % ahead];
    if (piece.complete &&
        static_cast<double>(made) + piece.boundNeeded <= static_cast<double>(how.mostShapes) &&
        !wouldSaturate(report, piece.report)) {
      addReport(report, piece.report);
      writer.write(piece.piece);
      made += piece.made;
    } else {
      made = makeHere(chunk, made);
    }
    if (const std::size_t end = held.chunks[chunk].end; release && end - released >= kReleaseEvery) {
      released = end;
      release(released);
    }
  }
}

// --fit's extents of an explosion, the chunks on threads: each chunk's box, added in order. A
// chunk that failed or could reach the bound on the shapes after the ones before it is made again
// on this thread, where it fails as it would on one.
Extents extentsOfChunks(std::string_view bytes, const HeldDrawing& held, const ExplodeOptions& how,
                        std::size_t threads, const Release& release) {
  struct ChunkBox {
    Extents box;
    std::size_t made = 0;
    double boundNeeded = 0;
    bool complete = false;
  };
  const auto boxOfChunk = [&](std::size_t chunk, std::size_t madeBefore, ChunkBox& into) {
    Report ignored;
    GrowingExtents box;
    PlainShapes sink(false, ignored, [&box](Shape&& shape) { box.add(shape); });
    EntityExploder exploder(held.drawing, how, ignored, sink, madeBefore);
    explodeChunk(bytes, held, chunk, exploder);
    into = {box.box(), exploder.made(), exploder.boundNeeded(), true};
  };
  std::vector<ChunkBox> boxes(held.chunks.size());
  OrderedJobs jobs(held.chunks.size(), threads, threads + kPiecesAheadOfThreads, [&](std::size_t chunk) {
    try {
      boxOfChunk(chunk, 0, boxes[chunk]);
    } catch (...) {
      boxes[chunk].complete = false;  // made again on this thread
    }
  });
  GrowingExtents box;
  std::size_t made = 0;
  std::size_t released = 0;
  for (std::size_t taken = 0; taken < held.chunks.size(); ++taken) {
    const std::size_t chunk = jobs.next();
    ChunkBox& chunkBox = boxes[chunk];
    if (!chunkBox.complete ||
        static_cast<double>(made) + chunkBox.boundNeeded > static_cast<double>(how.mostShapes)) {
      boxOfChunk(chunk, made, chunkBox);
      chunkBox.made -= made;
    }
    box.add(chunkBox.box);
    made += chunkBox.made;
    if (const std::size_t end = held.chunks[chunk].end; release && end - released >= kReleaseEvery) {
      released = end;
      release(released);
    }
  }
  return box.box();
}

std::size_t threadsFor(const PrepOptions& options) {
  return options.jobs > 0 ? options.jobs : std::min(usableCpus(), kMostDefaultJobs);
}

struct StringSink final : ByteSink {
  std::string bytes;
  void write(std::string_view more) override { bytes += more; }
};

}  // namespace

Prepared prepare(std::string_view bytes, const PrepOptions& options, ByteSink& body,
                 const Release& release) {
  Prepared prepared;
  const std::size_t threads = threadsFor(options);
  const HeldDrawing held = holdDrawing(bytes, release, threads > 1 ? options.chunkBytes : 0);
  const Drawing& drawing = held.drawing;
  prepared.binary = held.binary;
  prepared.hadEntities = held.hadEntities;
  prepared.fitted = options.fit;
  prepared.version = drawing.version;
  prepared.codePage = drawing.codePage;
  ExplodeOptions how;
  how.explode = options.explode;
  how.tolerance = options.tolerance > 0 ? options.tolerance : held.tolerance;
  how.mostShapes = options.mostShapes;
  how.text = options.text.value_or(options.fit ? TextMode::Strokes : TextMode::Converter);
  how.fills = options.fills;
  how.linetypes = options.linetypes;
  how.fitted = options.fit;
  std::optional<ScreenFit> fit;
  const bool inChunks = held.chunks.size() > 1;
  if (inChunks) keepNumbersOfBlocks(drawing);
  const auto extentsOf = [&](const ExplodeOptions& at) {
    return inChunks ? extentsOfChunks(bytes, held, at, threads, release)
                    : extentsOfExplosion(bytes, drawing, at, release);
  };
  if (options.fit) {
    how.screen.known = false;
    if (options.explode && options.tolerance == 0) {
      // Curves within a quarter of a screen pixel, once the scale is known.
      if (const Extents box = extentsOf(how); !box.empty)
        how.tolerance = kFitTolerance / fitScale(box);
    }
    if (const Extents box = extentsOf(how); !box.empty) {
      fit.emplace(box);
      how.screen = screenMapOf(box);
    }
  }
  BodyWriter writer(body);
  // With --fit the screen's statements are held and chosen before any is written; otherwise
  // each is written as it is made.
  std::optional<ScreenStatements> screenStatements;
  if (fit)
    screenStatements.emplace(ScreenChoice{options.explode, options.simplify, options.statementBudget},
                             prepared.report);
  auto written = [&](Shape&& shape) {
    if (screenStatements) screenStatements->add(std::move(shape));
    else writer.write(shape);
  };
  if (!fit && inChunks) {
    explodeInChunks(bytes, held, how, threads, prepared.report, writer, release);
  } else explodeEach(bytes, drawing, how, prepared.report, release, [&](Shape&& shape) {
    if (fit) fit->apply(shape);
    if (!options.explode) return written(std::move(shape));
    const auto onScreen = [&](Shape&& piece) {
      outlineIfUnsafe(std::move(piece), prepared.report, written);
    };
    if (fit && chordsOfSmallCurve(shape, onScreen)) return;
    onScreen(std::move(shape));
  });
  if (screenStatements) {
    prepared.screen = how.screen;
    for (const Shape& shape : screenStatements->chosen()) writer.write(shape);
  }
  writer.finish(prepared.report);
  prepared.statements = writer.counts().statements;
  prepared.compilerArguments = writer.counts().compilerArguments;
  const Extents& box = writer.counts().box.box();
  if (!box.empty)
    prepared.largestMagnitude = std::max({std::abs(box.minX), std::abs(box.minY),
                                          std::abs(box.maxX), std::abs(box.maxY)});
  prepared.head = dosHead(box);
  return prepared;
}

Prepared prepare(std::string_view bytes, const PrepOptions& options) {
  StringSink body;
  Prepared prepared = prepare(bytes, options, body);
  prepared.drawing = prepared.head + body.bytes;
  return prepared;
}

std::string reportText(const Prepared& prepared) {
  std::string text;
  for (const auto& [kind, counts] : prepared.report.kinds) {
    text += "  " + shown(kind) + ": " + std::to_string(counts.read) + " read";
    if (!counts.made.empty()) text += ", made " + counted(counts.made);
    if (!counts.skipped.empty()) text += "; skipped " + counted(counts.skipped);
    text += "\n";
  }
  text += "  written: " + std::to_string(prepared.report.totalWritten) + " entities";
  if (!prepared.report.written.empty()) text += " (" + counted(prepared.report.written) + ")";
  text += "\n";
  if (prepared.report.totalWritten == 0)
    text += prepared.hadEntities
                ? "  note: nothing to draw: the ENTITIES section holds nothing that is drawn; "
                  "the drawing written is a bare frame\n"
                : "  note: nothing to draw: the drawing has no ENTITIES section; the drawing "
                  "written is a bare frame\n";
  if (prepared.report.repeatedOnScreen > 0)
    text += "  left out: " + std::to_string(prepared.report.repeatedOnScreen) +
            " that would draw on the screen exactly what an earlier one draws\n";
  if (prepared.fitted) {
    // Exact values, so that the screen's pixels can be found from the drawing's own values.
    const auto moved = [&](const char* axis, double low) {
      char term[96];
      std::snprintf(term, sizeof term, "%s' = (%s %c %.17g) * %.17g", axis, axis,
                    low < 0 ? '+' : '-', std::abs(low), prepared.screen.scale);
      return std::string(term);
    };
    text += "  fit: " + moved("x", prepared.screen.lowX) + ", " + moved("y", prepared.screen.lowY) +
            "\n";
  }
  if (const ScreenReport& screen = prepared.report.screen; screen.merged + screen.hidden > 0)
    text += "  on the screen: " + std::to_string(screen.merged) +
            " LINEs joined to the one before on one line of pixels, " +
            std::to_string(screen.hidden) + " left out whose every pixel others draw\n";
  if (const BudgetReport& cut = prepared.report.budget; !cut.leftOut.empty()) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f", 100 * cut.share);
    text += "  left out: " + counted(cut.leftOut) + ", the least visible on the screen (" + share +
            " % of the picture's line work), to stay within " + std::to_string(cut.budget) +
            " statements (--statements)\n";
  }
  if (prepared.largestMagnitude >= kExponentFormFrom)
    text += std::string("  note: coordinates of 10 million or more: quilmar writes them in "
                        "exponent form, which Free Pascal does not compile") +
            (prepared.fitted ? "\n" : "; try --fit\n");
  const std::size_t lines = (prepared.compilerArguments + kLineArguments - 1) / kLineArguments;
  if (lines > kMostCompilableLines)
    text += "  note: " + std::to_string(prepared.statements) +
            " drawing statements, as much as " + std::to_string(lines) +
            " line statements; Free Pascal compiles programs of up to about " +
            std::to_string(kMostCompilableLines) + ": the program is " +
            std::to_string(lines - kMostCompilableLines) + " line statements too big" +
            (prepared.fitted ? "\n" : "; --fit keeps it within\n");
  return text;
}

}  // namespace quilmar::prep
