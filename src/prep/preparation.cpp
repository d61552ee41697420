#include "prep/preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "prep/dos_writer.h"
#include "prep/drawing.h"
#include "prep/dxf_reader.h"
#include "prep/explode.h"
#include "prep/extents.h"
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

constexpr std::size_t kBodyBlock = 1 << 16;
constexpr std::size_t kReleaseEvery = std::size_t{8} << 20;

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

// The header, layers and blocks held, and the default tolerance, from a first pass.
struct HeldDrawing {
  Drawing drawing;
  double tolerance = 0;
  bool binary = false;
  bool hadEntities = false;
};

HeldDrawing holdDrawing(std::string_view bytes, const Release& release) {
  HeldDrawing held;
  EntityStream stream(bytes, &held.drawing, PairsKept::PointCodes);
  ToleranceRange range;
  eachEntity(stream, release, [&range](const Entity& entity) { range.add(entity); });
  held.tolerance = range.tolerance();
  held.binary = stream.binary();
  held.hadEntities = stream.hadEntities();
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

// The body's statements as they come: moved onto the screen, unsafe fills outlined, repeats
// dropped, counted, and written in blocks.
class BodyWriter {
 public:
  BodyWriter(ByteSink& body, Prepared& prepared) : body_(body), prepared_(prepared) {
    text_.reserve(kBodyBlock + kBodyBlock / 4);
  }

  void write(const Shape& shape) {
    std::size_t*& count = writtenCounts_[shape.index()];
    if (count == nullptr) count = &prepared_.report.written[kindName(shape)];
    ++*count;
    ++prepared_.report.totalWritten;
    prepared_.statements += programStatements(shape);
    prepared_.compilerArguments += compilerArguments(shape);
    box_.add(shape);
    appendDosEntity(text_, shape);
    if (text_.size() >= kBodyBlock) flush();
  }

  void finish() {
    text_ += kDosTail;
    flush();
  }
  const Extents& box() const { return box_.box(); }

 private:
  void flush() {
    body_.write(text_);
    text_.clear();
  }

  ByteSink& body_;
  Prepared& prepared_;
  GrowingExtents box_;
  std::string text_;
  std::array<std::size_t*, std::variant_size_v<Shape>> writtenCounts_{};  // found once
};

struct StringSink final : ByteSink {
  std::string bytes;
  void write(std::string_view more) override { bytes += more; }
};

}  // namespace

Prepared prepare(std::string_view bytes, const PrepOptions& options, ByteSink& body,
                 const Release& release) {
  Prepared prepared;
  const HeldDrawing held = holdDrawing(bytes, release);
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
  if (options.fit) {
    how.screen.known = false;
    if (options.explode && options.tolerance == 0) {
      // Curves within a quarter of a screen pixel, once the scale is known.
      if (const Extents box = extentsOfExplosion(bytes, drawing, how, release); !box.empty)
        how.tolerance = kFitTolerance / fitScale(box);
    }
    if (const Extents box = extentsOfExplosion(bytes, drawing, how, release); !box.empty) {
      fit.emplace(box);
      how.screen = screenMapOf(box);
    }
  }
  BodyWriter writer(body, prepared);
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
  explodeEach(bytes, drawing, how, prepared.report, release, [&](Shape&& shape) {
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
  writer.finish();
  if (const Extents& box = writer.box(); !box.empty)
    prepared.largestMagnitude = std::max({std::abs(box.minX), std::abs(box.minY),
                                          std::abs(box.maxX), std::abs(box.maxY)});
  prepared.head = dosHead(writer.box());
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
