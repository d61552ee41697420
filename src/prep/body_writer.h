// The body's statements as they come: counted, boxed, and written in blocks; a stretch of them
// can be made apart (on another thread) as a BodyPiece and written later, as if one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "prep/extents.h"
#include "prep/output_file.h"
#include "prep/report.h"
#include "prep/shapes.h"

namespace quilmar::prep {

// What the written statements add up to.
struct WrittenCounts {
  std::array<std::size_t, std::variant_size_v<Shape>> byKind{};
  std::size_t statements = 0;         // drawing statements of the generated program
  std::size_t compilerArguments = 0;  // their argument values
  GrowingExtents box;

  void add(const Shape& shape);
  void add(const WrittenCounts& later);
  // Into the report's written counts.
  void addTo(Report& report) const;
};

// Statements made apart: their text, where each ends in it, and what they add up to.
struct BodyPiece {
  std::string text;
  std::vector<std::uint32_t> ends;
  WrittenCounts counts;

  void add(const Shape& shape);
  void clear();
};

class BodyWriter {
 public:
  explicit BodyWriter(ByteSink& body);

  void write(const Shape& shape);
  // The piece's statements, written as `write` would have written them one by one.
  void write(const BodyPiece& piece);
  // The tail, and whatever is held; then the counts into the report.
  void finish(Report& report);
  const WrittenCounts& counts() const { return counts_; }

 private:
  void flush();

  ByteSink& body_;
  WrittenCounts counts_;
  std::string text_;
};

}  // namespace quilmar::prep
