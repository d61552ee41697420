/*
 * Collects the text sizes of the header and the STYLE table, then answers with a height per
 * entity. Both take functions fill state that of() reads, so a style or header value taken later
 * does not change heights already given.
 */
#include "prep/text_heights.h"

#include <cmath>

#include "prep/drawing.h"

namespace quilmar::prep {
namespace {

constexpr double kInchDefault = 0.2;  // the CAD program's text size in a new drawing
constexpr double kMetricDefault = 2.5;
constexpr char kStandardStyle[] = "STANDARD";

bool usable(double height) { return std::isfinite(height) && height > 0; }

}  // namespace

// A value that numberOf rejects with ReadFailure leaves the earlier setting as it was.
void TextHeights::takeHeaderValue(std::string_view variable, const GroupPair& value) {
  try {
    if (variable == "$TEXTSIZE" && value.code == 40) textSize_ = numberOf(value);
    else if (variable == "$MEASUREMENT" && value.code == 70) metric_ = numberOf(value) == 1;
  } catch (const ReadFailure&) {
  }
}

void TextHeights::takeStyle(const Entity& style) {
  if (!style.has(2)) return;  // the table's own head
  const double height = style.number(40);
  // A height of 0 is not stored, so that of() misses the name and goes on to fallback().
  if (usable(height)) fixed_.insert_or_assign(upperCased(trimmedText(style.text(2))), height);
}

double TextHeights::fallback() const {
  if (usable(textSize_)) return textSize_;
  return metric_ ? kMetricDefault : kInchDefault;
}

double TextHeights::of(const Entity& text) const {
  const double own = text.number(40);
  if (usable(own)) return own;
  // Trimmed and upper-cased as in takeStyle, or the lookup would miss.
  const std::string name = text.has(7) ? upperCased(trimmedText(text.text(7))) : kStandardStyle;
  const auto found = fixed_.find(name);
  return found != fixed_.end() ? found->second : fallback();
}

}  // namespace quilmar::prep
