#include "prep/text_strokes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "prep/mtext_format.h"
#include "prep/stroke_font.h"
#include "prep/text_codes.h"

namespace quilmar::prep {
namespace {

constexpr double kDegrees = kPi / 180;
constexpr double kMtextLinePitch = 5.0 / 3.0;  // baseline to baseline, per text height
constexpr double kSteepestOblique = 85;        // degrees; beyond, the slant is taken as none

enum Horizontal { kLeft = 0, kCentre = 1, kRight = 2, kAligned = 3, kMiddle = 4, kFit = 5 };
enum Vertical { kBaseline = 0, kBottom = 1, kVerticalMiddle = 2, kTop = 3 };

double positiveOr(double value, double fallback) {
  return std::isfinite(value) && value > 0 ? value : fallback;
}

// Font units to the run: slant, stretch, offset from the anchor, mirroring, then the turn and
// the move to the anchor.
Affine fontToRun(double sx, double sy, double obliqueDegrees, Vec2 offset, bool backwards,
                 bool upsideDown, double turnDegrees, Vec2 anchor) {
  double slant = 0;
  if (std::isfinite(obliqueDegrees) && std::abs(obliqueDegrees) < kSteepestOblique)
    slant = std::tan(obliqueDegrees * kDegrees);
  const Affine local{sx, 0, slant * sy, sy, offset.x, offset.y};
  const Affine mirror = scaling(backwards ? -1 : 1, upsideDown ? -1 : 1);
  const double turn = std::isfinite(turnDegrees) ? turnDegrees : 0;
  return translation(anchor.x, anchor.y).after(rotationDegrees(turn).after(mirror.after(local)));
}

// A TEXT's code page 437 bytes, and the decorations of each byte.
struct DecoratedRow {
  std::string bytes;
  std::vector<unsigned char> decorations;
};

DecoratedRow rowOf(const TextRun& run) {
  if (run.decorations.size() != run.text.size()) return {toCp437(run.text), {}};
  DecoratedRow row;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    const std::string bytes = toCp437(std::u32string_view(run.text).substr(i, 1));
    row.bytes += bytes;
    row.decorations.insert(row.decorations.end(), bytes.size(), run.decorations[i]);
  }
  return row;
}

// One line of an MTEXT: pieces of one size and decoration each.
struct MLinePiece {
  std::string bytes;
  double height;
  double widthFactor;
  unsigned char decorations;
};
struct MLine {
  std::vector<MLinePiece> pieces;
  LineAlignment alignment = LineAlignment::Attachment;
  double width = 0;
  double height = 0;  // the tallest piece's
};

double pieceWidth(std::string_view bytes, double height, double widthFactor) {
  return rowAdvance(bytes) * height / kFontCapHeight * widthFactor;
}

// A paragraph's words into lines no wider than `wrapWidth` (0: no wrap); a word wider than the
// width keeps a line of its own.
std::vector<MLine> wrapped(const MTextParagraph& paragraph, double baseHeight, double wrapWidth) {
  std::vector<MLine> lines(1);
  lines.back().alignment = paragraph.alignment;
  auto append = [&lines](std::string_view bytes, double height, double widthFactor,
                         unsigned char decorations) {
    MLine& line = lines.back();
    if (!line.pieces.empty() && line.pieces.back().height == height &&
        line.pieces.back().widthFactor == widthFactor &&
        line.pieces.back().decorations == decorations)
      line.pieces.back().bytes += bytes;
    else
      line.pieces.push_back({std::string(bytes), height, widthFactor, decorations});
    line.width += pieceWidth(bytes, height, widthFactor);
    line.height = std::max(line.height, height);
  };
  for (const MTextPiece& piece : paragraph.pieces) {
    const std::string bytes = toCp437(expandPercentCodes(piece.text));
    const double height = positiveOr(piece.height, baseHeight);
    const double widthFactor = positiveOr(piece.widthFactor, 1);
    std::size_t at = 0;
    while (at < bytes.size()) {
      // A word with the blanks before it.
      std::size_t end = bytes.find_first_not_of(' ', at);
      end = end == std::string::npos ? bytes.size() : bytes.find(' ', end);
      if (end == std::string::npos) end = bytes.size();
      std::string_view word = std::string_view(bytes).substr(at, end - at);
      const std::size_t blanks = std::min(word.find_first_not_of(' '), word.size());
      const bool lineHasInk = std::any_of(
          lines.back().pieces.begin(), lines.back().pieces.end(),
          [](const MLinePiece& p) { return p.bytes.find_first_not_of(' ') != std::string::npos; });
      if (wrapWidth > 0 && lineHasInk && blanks < word.size() &&
          lines.back().width + pieceWidth(word, height, widthFactor) > wrapWidth) {
        lines.emplace_back().alignment = paragraph.alignment;
        word = word.substr(blanks);
      }
      append(word, height, widthFactor, piece.decorations);
      at = end;
    }
  }
  for (MLine& line : lines) {
    // Trailing blanks take no room in the line's alignment.
    while (!line.pieces.empty()) {
      MLinePiece& last = line.pieces.back();
      const std::size_t kept = last.bytes.find_last_not_of(' ');
      const std::size_t cut = kept == std::string::npos ? 0 : kept + 1;
      line.width -= pieceWidth(std::string_view(last.bytes).substr(cut), last.height, last.widthFactor);
      last.bytes.resize(cut);
      if (!last.bytes.empty()) break;
      line.pieces.pop_back();
    }
    if (line.height == 0) line.height = baseHeight;
  }
  return lines;
}

}  // namespace

double textWidth(const TextRun& run) {
  return rowAdvance(toCp437(run.text)) * positiveOr(run.height, 1) / kFontCapHeight *
         positiveOr(run.widthFactor, 1);
}

Strokes textStrokes(const TextRun& run) {
  const DecoratedRow row = rowOf(run);
  const std::string& bytes = row.bytes;
  const double natural = rowAdvance(bytes);
  if (natural <= 0) return {};
  const double height = positiveOr(run.height, 1);
  double sy = height / kFontCapHeight;
  double sx = sy * positiveOr(run.widthFactor, 1);
  double rotation = run.rotationDegrees;
  Vec2 anchor = run.insertion;
  Vec2 offset{};
  const Vec2 span = run.alignment - run.insertion;
  const bool between = (run.horizontal == kAligned || run.horizontal == kFit) &&
                       run.hasAlignment && length(span) > 0;
  if (between) {
    // Stretched between the two points, turned along them; Aligned keeps the proportions.
    rotation = std::atan2(span.y, span.x) / kDegrees;
    sx = length(span) / natural;
    if (run.horizontal == kAligned) sy = sx / positiveOr(run.widthFactor, 1);
    // Backwards, it is mirrored within the span, not about the first point.
    if (run.backwards) offset.x = -length(span);
  } else {
    if (run.hasAlignment && (run.horizontal != kLeft || run.vertical != kBaseline))
      anchor = run.alignment;
    const double width = natural * sx;
    if (run.horizontal == kCentre || run.horizontal == kMiddle) offset.x = -width / 2;
    else if (run.horizontal == kRight) offset.x = -width;
    // Middle centres the whole box, descenders included; the others the capitals.
    if (run.horizontal == kMiddle) offset.y = -(height - kFontDescent * sy) / 2;
    else if (run.vertical == kBottom) offset.y = kFontDescent * sy;
    else if (run.vertical == kVerticalMiddle) offset.y = -height / 2;
    else if (run.vertical == kTop) offset.y = -height;
  }
  const Affine toRun =
      fontToRun(sx, sy, run.obliqueDegrees, offset, run.backwards, run.upsideDown, rotation, anchor);
  Strokes strokes;
  appendRow(bytes, toRun, strokes);
  appendDecorations(bytes, row.decorations, toRun, strokes);
  return strokes;
}

Strokes mtextStrokes(const MTextRun& run) {
  const double baseHeight = positiveOr(run.height, 1);
  const double wrapWidth = std::isfinite(run.referenceWidth) ? std::max(0.0, run.referenceWidth) : 0;
  std::vector<MLine> lines;
  for (const MTextParagraph& paragraph : mtextParagraphs(run.contents, baseHeight))
    for (MLine& line : wrapped(paragraph, baseHeight, wrapWidth)) lines.push_back(std::move(line));
  // Baselines down from the top of the first line's capitals.
  const double spacing = positiveOr(run.lineSpacing, 1);
  std::vector<double> baselines;
  double baseline = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    baseline -= i == 0 ? lines[i].height : kMtextLinePitch * spacing * lines[i].height;
    baselines.push_back(baseline);
  }
  const int attachment = std::clamp(run.attachment, 1, 9);
  const int row = (attachment - 1) / 3;     // top, middle, bottom
  const int column = (attachment - 1) % 3;  // left, centre, right
  const double total = -baseline;
  const double lift = row == 0 ? 0 : row == 1 ? total / 2 : total;
  double boxWidth = wrapWidth;
  if (boxWidth <= 0)
    for (const MLine& line : lines) boxWidth = std::max(boxWidth, line.width);
  const Vec2 xAxis = length(run.xAxis) > 0 ? (1 / length(run.xAxis)) * run.xAxis : Vec2{1, 0};
  const Affine toRun{xAxis.x, xAxis.y, -xAxis.y, xAxis.x, run.insertion.x, run.insertion.y};
  Strokes strokes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MLine& line = lines[i];
    // Each line set in the column's box (the reference width, or the widest line), which the
    // attachment places; the line's own alignment follows the attachment unless it says.
    const int set = line.alignment == LineAlignment::Attachment
                        ? column
                        : static_cast<int>(line.alignment) - static_cast<int>(LineAlignment::Left);
    const double boxLeft = column == 0 ? 0 : column == 1 ? -boxWidth / 2 : -boxWidth;
    double x = boxLeft + (set == 0 ? 0 : set == 1 ? (boxWidth - line.width) / 2 : boxWidth - line.width);
    for (const MLinePiece& piece : line.pieces) {
      const double sy = piece.height / kFontCapHeight;
      const double sx = sy * piece.widthFactor;
      const Affine pieceToRun = toRun.after(Affine{sx, 0, 0, sy, x, baselines[i] + lift});
      appendRow(piece.bytes, pieceToRun, strokes);
      if (piece.decorations != 0) {
        const std::vector<unsigned char> decorations(piece.bytes.size(), piece.decorations);
        appendDecorations(piece.bytes, decorations, pieceToRun, strokes);
      }
      x += rowAdvance(piece.bytes) * sx;
    }
  }
  return strokes;
}

Strokes simplifiedStrokes(const Strokes& strokes, double tolerance) {
  Strokes out;
  out.reserve(strokes.size());
  for (const std::vector<Vec2>& stroke : strokes) {
    std::vector<Vec2> kept{stroke.front()};
    // Greedy: the chord from the last kept point is stretched while every skipped point stays
    // within the tolerance of it.
    std::size_t anchor = 0;
    for (std::size_t next = 2; next <= stroke.size(); ++next) {
      bool fits = next < stroke.size();
      if (fits) {
        const Vec2 chord = stroke[next] - stroke[anchor];
        const double chordLength = length(chord);
        for (std::size_t k = anchor + 1; k < next && fits; ++k) {
          const Vec2 d = stroke[k] - stroke[anchor];
          const double off = chordLength > 0 ? std::abs(cross(chord, d)) / chordLength : length(d);
          fits = off <= tolerance && dot(d, chord) >= 0 && dot(stroke[k] - stroke[next], chord) <= 0;
        }
      }
      if (!fits) {
        kept.push_back(stroke[next - 1]);
        anchor = next - 1;
      }
    }
    out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace quilmar::prep
