// Text drawn as the CAD program draws it: the strokes of a stroke font at the text's height,
// width factor, rotation, oblique angle, mirroring and alignment; MTEXT with its attachment,
// wrap, line spacing and inline changes.
#pragma once

#include <vector>

#include "prep/geometry.h"
#include "prep/pen.h"
#include "prep/text_layout.h"

namespace quilmar::prep {

// Each stroke an open polyline, in the run's own coordinates.
Strokes textStrokes(const TextRun& run);
Strokes mtextStrokes(const MTextRun& run);

// The width of a single-line text at its height and width factor, before rotation (for frames
// around texts, as TOLERANCE and dimension texts need).
double textWidth(const TextRun& run);

// The strokes with the points dropped that lie within `tolerance` of the chord around them
// (at a screen's scale most of a letter's curve points draw no pixel of their own).
Strokes simplifiedStrokes(const Strokes& strokes, double tolerance);

}  // namespace quilmar::prep
