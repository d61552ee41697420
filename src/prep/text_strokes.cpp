#include "prep/text_strokes.h"

namespace quilmar::prep {

// Placeholder until the stroke font lands: no strokes.
Strokes textStrokes(const TextRun&) { return {}; }
Strokes mtextStrokes(const MTextRun&) { return {}; }
double textWidth(const TextRun& run) { return 0.7 * run.height * run.widthFactor * static_cast<double>(run.text.size()); }

}  // namespace quilmar::prep
