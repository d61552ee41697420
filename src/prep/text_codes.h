// Drawing texts to code page 437, the code page the generated program's Graph font shows: the
// drawing's own code page (or UTF-8 from AC1021 on), \U+XXXX escapes and the %% codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prep/code_page_tables.h"

namespace quilmar::prep {

struct TextEncoding {
  bool utf8 = false;
  const UpperHalf* upperHalf = &kAnsi1252;  // single-byte pages
  bool doubleByte = false;                  // ANSI_932, 936, 949, 950: shown as '?'
};

// From the header's $ACADVER and $DWGCODEPAGE (either may be empty).
TextEncoding encodingFor(std::string_view acadVersion, std::string_view codePage);

// Bytes to code points; \U+XXXX and \M+NXXXX escapes applied.
std::u32string decodeText(std::string_view bytes, const TextEncoding& encoding);

// Lines drawn along the characters of a text, as bits: the %%u, %%o and %%k switches of a
// TEXT, MTEXT's \L, \O and \K.
enum Decoration : unsigned char { kUnderline = 1, kOverline = 2, kStrikeThrough = 4 };

struct DecoratedText {
  std::u32string text;
  std::vector<unsigned char> decorations;  // one per character of `text`; empty when none has any
};

// %%c (diameter), %%d (degree), %%p (plus-minus), %%% and %%nnn; the %%u, %%o and %%k switches
// toggle the decorations of the characters after them.
DecoratedText decoratedPercentCodes(std::u32string_view text);

// The same text without its decorations.
std::u32string expandPercentCodes(std::u32string_view text);

// Code page 437 bytes; control characters dropped, '?' for what the code page cannot show.
std::string toCp437(std::u32string_view text);

}  // namespace quilmar::prep
