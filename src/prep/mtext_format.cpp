/*
 * Parses MTEXT contents into paragraphs made of pieces that share one height, width factor and set
 * of decorations. One pass over the characters keeps a current style, which braces save and
 * restore and backslash codes change; each visible character goes through add, which opens a new
 * piece when the style differs from the last one's. The helpers that read a code's argument return
 * the index of the last character they took, and the main loop steps on from there. mtextLines
 * runs the same parser and keeps just the text.
 */
#include "prep/mtext_format.h"

#include <charconv>
#include <cmath>

#include "prep/text_codes.h"

namespace quilmar::prep {
namespace {

struct Style {
  double height;
  double widthFactor;
  LineAlignment alignment = LineAlignment::Attachment;
  unsigned char decorations = 0;
};

// The decoration a switch turns on (upper case) or off (lower case); 0 for other letters.
unsigned char decorationOf(char32_t code) {
  switch (code) {
    case U'L': case U'l': return kUnderline;
    case U'O': case U'o': return kOverline;
    case U'K': case U'k': return kStrikeThrough;
    default: return 0;
  }
}

// The q of a paragraph code (\pxqc; \pqr;): l, c, r; j and d (justified, distributed) set left.
bool lineAlignment(std::u32string_view argument, LineAlignment& alignment) {
  const std::size_t q = argument.find(U'q');
  // A q with nothing after it leaves the alignment as it was.
  if (q == std::u32string_view::npos || q + 1 >= argument.size()) return false;
  switch (argument[q + 1]) {
    case U'c': alignment = LineAlignment::Centre; return true;
    case U'r': alignment = LineAlignment::Right; return true;
    case U'l': case U'j': case U'd': alignment = LineAlignment::Left; return true;
    default: return false;
  }
}

// The number that begins an argument such as "2.5x" or "0.8"; nullopt-like false when none.
bool leadingNumber(std::u32string_view argument, double& value) {
  std::string ascii;
  for (char32_t c : argument) {
    if (c >= 128) break;
    ascii += static_cast<char>(c);
  }
  // from_chars stops at the first character it cannot use, so "2.5x" gives 2.5. Zero, negative and
  // infinite values are refused, because they would spoil a height or width.
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return ec == std::errc{} && end != ascii.data() && std::isfinite(value) && value > 0;
}

class Parser {
 public:
  Parser(const std::u32string& contents, double height)
      : contents_(contents), style_{height, 1} {
    // There is a paragraph from the start, so paragraphs_.back() is valid throughout; empty
    // contents give one empty paragraph.
    newParagraph();
  }

  std::vector<MTextParagraph> run() {
    const std::size_t size = contents_.size();
    for (std::size_t i = 0; i < size; ++i) {
      const char32_t c = contents_[i];
      if (c == U'{') {
        // The whole style is saved, alignment included, so a group's changes end at its closing
        // brace.
        saved_.push_back(style_);
        continue;
      }
      if (c == U'}') {
        // A closing brace without an opening one is dropped and leaves the style alone.
        if (!saved_.empty()) style_ = saved_.back(), saved_.pop_back();
        continue;
      }
      if (c == U'^' && i + 1 < size) {
        // The character after the caret is taken in every case; one not listed here vanishes
        // together with the caret. A caret at the very end is kept as text.
        const char32_t next = contents_[++i];
        if (next == U'J' || next == U'M') newParagraph();
        else if (next == U'I') add(U' ');
        else if (next == U' ') add(U'^');
        continue;
      }
      // A backslash that ends the contents has no code to begin and stays as text.
      if (c != U'\\' || i + 1 >= size) {
        add(c);
        continue;
      }
      const char32_t code = contents_[++i];
      switch (code) {
        case U'P': case U'X': case U'N': newParagraph(); break;
        case U'~': add(U' '); break;
        case U'\\': case U'{': case U'}': add(code); break;
        case U'L': case U'O': case U'K': style_.decorations |= decorationOf(code); break;
        case U'l': case U'o': case U'k':
          style_.decorations &= static_cast<unsigned char>(~decorationOf(code));
          break;
        // The backslash is put back so that these escapes reach the later text decoding intact.
        case U'U': case U'M': add(U'\\'); add(code); break;
        case U'S': i = stack(i + 1); break;
        default: i = argumentCode(code, i); break;
      }
    }
    return std::move(paragraphs_);
  }

 private:
  // A new paragraph starts with the alignment now in force, so a \p code lasts beyond the
  // paragraph it stands in.
  void newParagraph() { paragraphs_.push_back({{}, style_.alignment}); }

  void add(char32_t c) {
    std::vector<MTextPiece>& pieces = paragraphs_.back().pieces;
    // Pieces are opened by a character, not by a style change, so codes with no text between them
    // leave no empty piece behind.
    if (pieces.empty() || pieces.back().height != style_.height ||
        pieces.back().widthFactor != style_.widthFactor ||
        pieces.back().decorations != style_.decorations)
      pieces.push_back({{}, style_.height, style_.widthFactor, style_.decorations});
    pieces.back().text += c;
  }

  // \Supper^lower; or upper/lower; or upper#lower; as upper/lower. Returns the ';'.
  std::size_t stack(std::size_t k) {
    const std::size_t size = contents_.size();
    std::u32string text;
    while (k < size && contents_[k] != U';') {
      const char32_t s = contents_[k];
      // An escaped character is copied as it is, so \; inside a stack neither ends it nor is lost.
      if (s == U'\\' && k + 1 < size) {
        text += contents_[++k];
      } else {
        text += (s == U'^' || s == U'#') ? U'/' : s;
      }
      ++k;
    }
    while (!text.empty() && text.back() == U'/') text.pop_back();
    // The stack takes the current style: \S1^2; adds "1/2", and \S2^; adds "2" since the trailing
    // slash is trimmed.
    for (char32_t c : text) add(c);
    return k;
  }

  // A code with an argument up to ';' (\A1; \C3; \Farial|b0; \H2.5x; \Q15; \T2; \W0.8;
  // \pxi1;): the argument goes too, \H and \W change the style. An unknown letter without one
  // goes alone. Returns the last character taken.
  std::size_t argumentCode(char32_t code, std::size_t i) {
    const std::size_t size = contents_.size();
    const std::size_t end = contents_.find(U';', i + 1);
    const bool hasArgument = code == U'A' || code == U'C' || code == U'c' || code == U'F' ||
                             code == U'f' || code == U'H' || code == U'Q' || code == U'T' ||
                             code == U'W' || code == U'p';
    // Returning i drops just the letter; searching for ';' here would swallow ordinary text.
    if (!hasArgument) return i;
    const std::u32string_view argument =
        std::u32string_view(contents_).substr(i + 1, end == std::u32string::npos ? size : end - i - 1);
    double value = 0;
    if (code == U'p' && lineAlignment(argument, style_.alignment)) {
      // A paragraph takes its alignment while nothing of it is written yet.
      if (paragraphs_.back().pieces.empty()) paragraphs_.back().alignment = style_.alignment;
    }
    if ((code == U'H' || code == U'W') && leadingNumber(argument, value)) {
      // An x makes the height a factor of the current one: at height 4, \H0.5x; gives 2 and \H0.5;
      // gives 0.5. The width factor is set to the number either way.
      const bool relative = argument.find_first_of(U"xX") != std::u32string_view::npos;
      if (code == U'H') style_.height = relative ? style_.height * value : value;
      else style_.widthFactor = value;
    }
    // Without a ';' the rest of the contents counts as the argument, and returning size ends the
    // main loop.
    return end == std::u32string::npos ? size : end;
  }

  // A reference, so the string must outlive the parser; mtextParagraphs builds and runs it within
  // one expression.
  const std::u32string& contents_;
  Style style_;
  std::vector<Style> saved_;
  std::vector<MTextParagraph> paragraphs_;
};

}  // namespace

std::vector<MTextParagraph> mtextParagraphs(const std::u32string& contents, double height) {
  return Parser(contents, height).run();
}

std::vector<std::u32string> mtextLines(const std::u32string& contents) {
  std::vector<std::u32string> lines;
  // The height is a placeholder, as the pieces' sizes are not used here. A paragraph without text
  // still yields an empty line.
  for (const MTextParagraph& paragraph : mtextParagraphs(contents, 1)) {
    std::u32string& line = lines.emplace_back();
    for (const MTextPiece& piece : paragraph.pieces) line += piece.text;
  }
  return lines;
}

}  // namespace quilmar::prep
