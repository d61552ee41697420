// The texts of TEXT, ATTRIB and MTEXT entities as the runs the stroke layout draws.
#pragma once

#include "prep/drawing.h"
#include "prep/pen.h"

namespace quilmar::prep {

// The code of the text a TEXT, ATTRIB or ATTDEF shows: an ATTDEF (drawn only outside a block)
// shows its tag.
int shownTextCode(const Entity& e);

// TEXT, ATTRIB and ATTDEF (whose vertical alignment is code 74, not 73), in object
// coordinates; a height of 0 is the style's or the drawing's.
TextRun textRunOf(const Entity& e, const TextEncoding& encoding, const TextHeights& heights);

// MTEXT: its contents (codes 3, then 1) decoded, the formatting codes kept for the layout.
MTextRun mtextRunOf(const Entity& e, const TextEncoding& encoding, const TextHeights& heights);

}  // namespace quilmar::prep
