// MTEXT contents without their formatting codes: the paragraphs, each in pieces of one height
// and width factor, or plain lines.
#pragma once

#include <string>
#include <vector>

namespace quilmar::prep {

// A run of characters at one size and decoration. \S stacks are in the text as a/b.
struct MTextPiece {
  std::u32string text;
  double height = 1;       // absolute, in drawing units
  double widthFactor = 1;
  unsigned char decorations = 0;  // Decoration bits: \L underline, \O overline, \K strike-through
};

// How a paragraph's lines are set (\pxqc; and the like); Attachment follows the MTEXT's
// attachment point.
enum class LineAlignment { Attachment, Left, Centre, Right };

struct MTextParagraph {
  std::vector<MTextPiece> pieces;
  LineAlignment alignment = LineAlignment::Attachment;
};

// \P (and \X, \N, ^J) end a paragraph; \H sets the height (absolute, or relative with an x:
// \H2.5; \H0.5x;), \W the width factor and \p...q the lines' alignment (\pxqc;) until the
// group's '}' or the end; \S stacks become
// a/b; \A \C \F \Q \T \p and the like go with their argument up to ';'; \L \O \K switch their
// decoration on and \l \o \k off (until the group's '}' at most); braces go; \~ is a blank; \\ \{ \} are the characters themselves. \U+ escapes are left for
// the text codes. `height` is the entity's own (code 40).
std::vector<MTextParagraph> mtextParagraphs(const std::u32string& contents, double height);

// The paragraphs as plain lines, every piece's text joined.
std::vector<std::u32string> mtextLines(const std::u32string& contents);

}  // namespace quilmar::prep
