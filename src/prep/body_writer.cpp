/*
 * Turns shapes into body text, tallies them, and passes the text on in blocks of at least 64 KiB,
 * cut at statement ends. Shapes arrive singly or in a prebuilt BodyPiece, with the same cuts
 * either way. finish() comes last: it adds the tail and sends the remainder, whatever its size.
 */
#include "prep/body_writer.h"

#include "prep/dos_writer.h"
#include "prep/shapes.h"
#include "prep/statement_budget.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kBodyBlock = 1 << 16;

}  // namespace

void WrittenCounts::add(const Shape& shape) {
  ++byKind[shape.index()];
  statements += prep::programStatements(shape);
  compilerArguments += prep::compilerArguments(shape);
  box.add(shape);
}

void WrittenCounts::add(const WrittenCounts& later) {
  for (std::size_t kind = 0; kind < byKind.size(); ++kind) byKind[kind] += later.byKind[kind];
  statements += later.statements;
  compilerArguments += later.compilerArguments;
  box.add(later.box.box());
}

void WrittenCounts::addTo(Report& report) const {
  for (std::size_t kind = 0; kind < byKind.size(); ++kind) {
    if (byKind[kind] == 0) continue;
    report.written[kindName(kind)] += byKind[kind];
    report.totalWritten += byKind[kind];
  }
}

void BodyPiece::add(const Shape& shape) {
  counts.add(shape);
  appendDosEntity(text, shape);
  // Offsets are 32-bit, so a piece's text must stay below 4 GiB.
  ends.push_back(static_cast<std::uint32_t>(text.size()));
}

void BodyPiece::clear() {
  text.clear();
  ends.clear();
  counts = {};
}

BodyWriter::BodyWriter(ByteSink& body) : body_(body) { text_.reserve(kBodyBlock + kBodyBlock / 4); }

void BodyWriter::write(const Shape& shape) {
  counts_.add(shape);
  appendDosEntity(text_, shape);
  if (text_.size() >= kBodyBlock) flush();
}

void BodyWriter::write(const BodyPiece& piece) {
  const std::string_view text = piece.text;
  std::size_t from = 0;  // the piece's text not yet written or held
  for (const std::uint32_t end : piece.ends) {
    // Stops where one-by-one writing would flush: with 65000 bytes held and ends at 300 and 600,
    // 65300 is under 65536 but 65600 is not, so all 600 go out together.
    if (text_.size() + (end - from) < kBodyBlock) continue;
    // Nothing is held, so the text needs no copy.
    if (text_.empty()) {
      body_.write(text.substr(from, end - from));
    } else {
      text_ += text.substr(from, end - from);
      flush();
    }
    from = end;
  }
  text_ += text.substr(from);
  counts_.add(piece.counts);
}

void BodyWriter::finish(Report& report) {
  text_ += kDosTail;
  flush();
  counts_.addTo(report);
}

void BodyWriter::flush() {
  body_.write(text_);
  text_.clear();
}

}  // namespace quilmar::prep
