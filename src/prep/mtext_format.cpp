#include "prep/mtext_format.h"

namespace quilmar::prep {

std::vector<std::u32string> mtextLines(const std::u32string& contents) {
  std::vector<std::u32string> lines(1);
  const std::size_t size = contents.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char32_t c = contents[i];
    if (c == U'{' || c == U'}') continue;
    if (c == U'^' && i + 1 < size) {
      const char32_t next = contents[++i];
      if (next == U'J' || next == U'M') lines.emplace_back();
      else if (next == U'I') lines.back() += U' ';
      else if (next == U' ') lines.back() += U'^';
      continue;
    }
    if (c != U'\\' || i + 1 >= size) {
      lines.back() += c;
      continue;
    }
    const char32_t code = contents[++i];
    switch (code) {
      case U'P': case U'X': case U'N': lines.emplace_back(); break;
      case U'~': lines.back() += U' '; break;
      case U'\\': case U'{': case U'}': lines.back() += code; break;
      case U'L': case U'l': case U'O': case U'o': case U'K': case U'k': break;
      case U'U': case U'M': lines.back() += U'\\'; lines.back() += code; break;
      case U'S': {
        // \Supper^lower; or upper/lower; or upper#lower;
        std::size_t k = i + 1;
        std::u32string stack;
        while (k < size && contents[k] != U';') {
          const char32_t s = contents[k];
          if (s == U'\\' && k + 1 < size) {
            stack += contents[++k];
          } else {
            stack += (s == U'^' || s == U'#') ? U'/' : s;
          }
          ++k;
        }
        while (!stack.empty() && stack.back() == U'/') stack.pop_back();
        lines.back() += stack;
        i = k;
        break;
      }
      default: {
        // A code with an argument up to ';' (\A1; \C3; \Farial|b0; \H2.5x; \Q15; \T2; \W0.8;
        // \pxi1;): the argument goes too. An unknown letter without one goes alone.
        const std::size_t end = contents.find(U';', i + 1);
        const bool hasArgument = code == U'A' || code == U'C' || code == U'c' || code == U'F' ||
                                 code == U'f' || code == U'H' || code == U'Q' || code == U'T' ||
                                 code == U'W' || code == U'p';
        if (hasArgument) i = end == std::u32string::npos ? size : end;
        break;
      }
    }
  }
  return lines;
}

}  // namespace quilmar::prep
