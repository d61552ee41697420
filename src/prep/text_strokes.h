// Text drawn as the CAD program draws it: the strokes of a stroke font at the text's height,
// width factor, rotation, oblique angle, mirroring and alignment; MTEXT with its attachment,
// wrap, line spacing and inline changes.
#pragma once

#include <vector>

#include "prep/geometry.h"
#include "prep/pen.h"

namespace quilmar::prep {

// Each stroke an open polyline, in the run's own coordinates.
using Strokes = std::vector<std::vector<Vec2>>;

Strokes textStrokes(const TextRun& run);
Strokes mtextStrokes(const MTextRun& run);

// The width of a single-line text at its height and width factor, before rotation (for frames
// around texts, as TOLERANCE and dimension texts need).
double textWidth(const TextRun& run);

}  // namespace quilmar::prep
