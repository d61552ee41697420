// What becomes of the drawing's texts: strokes of the stroke font at their size, the
// converter's own TEXT at the insertion point, or nothing.
#pragma once

namespace quilmar::prep {

enum class TextMode { Strokes, Converter, None };

// The converter's screen rows per unit of y.
inline constexpr double kConverterRowScale = 0.843;
// Text whose capitals would be less than this many screen rows high is dropped.
inline constexpr double kSmallestTextRows = 1;

}  // namespace quilmar::prep
