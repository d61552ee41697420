/*
 * Takes a drawing's text from its stored bytes to code page 437 in separate steps. encodingFor
 * chooses how bytes are read, from the version and code page names; decodeText makes code points
 * of them and then resolves the backslash escapes; decoratedPercentCodes replaces the %% codes and
 * notes the decorations they switch; toCp437 makes the output bytes. Nothing reports an error:
 * what cannot be read or shown becomes '?' or is dropped, and an unknown %% code stays as written.
 */
#include "prep/text_codes.h"

#include "dos_rules/ascii_case.h"

#include <algorithm>
#include <utility>

namespace quilmar::prep {
namespace {

constexpr char32_t kReplacement = U'?';
constexpr char32_t kDiameter = U'\u2300';
constexpr char32_t kDegree = U'\u00B0';
constexpr char32_t kPlusMinus = U'\u00B1';


int hexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  return -1;
}

// The UTF-8 sequence at text[at], or 0 when there is none (the byte then stands for itself).
char32_t utf8At(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t need = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) { need = 1; value = lead & 0x1Fu; }
  else if (lead >= 0xE0 && lead <= 0xEF) { need = 2; value = lead & 0x0Fu; }
  else if (lead >= 0xF0 && lead <= 0xF4) { need = 3; value = lead & 0x07u; }
  else return 0;
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + need >= text.size()) return 0;
  for (std::size_t k = 1; k <= need; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  // The lead byte does not rule out overlong forms: E0 80 80 arrives here with value 0, below
  // 0x800. `length` is written only on success.
  const char32_t smallest = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  length = need + 1;
  return value;
}

// \U+XXXX is one character; \M+NXXXX is a double-byte character of another code page.
std::u32string applyEscapes(std::u32string text) {
  // The length is checked first, so the indexing after it stays inside the text. The letter may be
  // in either case, and each digit must be hexadecimal; otherwise the backslash is copied as an
  // ordinary character.
  auto escapeAt = [&text](std::size_t i, char32_t letter, std::size_t digits) {
    if (i + 3 + digits > text.size() || text[i] != U'\\' || text[i + 2] != U'+') return false;
    if (text[i + 1] != letter && text[i + 1] != letter + (U'a' - U'A')) return false;
    for (std::size_t k = 0; k < digits; ++k)
      if (hexDigit(text[i + 3 + k]) < 0) return false;
    return true;
  };
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (escapeAt(i, U'U', 4)) {
      char32_t value = 0;
      for (std::size_t k = 0; k < 4; ++k)
        value = value * 16 + static_cast<char32_t>(hexDigit(text[i + 3 + k]));
      out += value;
      // The escape is 7 characters long and the loop adds the last step. Its result is not scanned
      // again, so a backslash written as \U+005C starts no new escape.
      i += 6;
    } else if (escapeAt(i, U'M', 5)) {
      out += kReplacement;
      i += 7;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The look-alikes code page 437 offers where it lacks the character itself.
char32_t lookAlike(char32_t c) {
  switch (c) {
    case U'\u00D8': case U'\u00F8': case kDiameter: return U'\u03C6';  // shown as phi
    case U'\u2018': case U'\u2019': return U'\'';
    case U'\u201C': case U'\u201D': return U'"';
    case U'\u2013': case U'\u2014': return U'-';
    case U'\u00A0': return U' ';
    default: return c;
  }
}

}  // namespace

TextEncoding encodingFor(std::string_view acadVersion, std::string_view codePage) {
  TextEncoding encoding;
  const std::string version = quilmar::upperCased(acadVersion);
  // AC1021 (2007) and later store every text as UTF-8.
  if (version.size() == 6 && version.starts_with("AC") && version.substr(2) >= "1021") {
    // The code page name is not consulted; upperHalf keeps its default, which decodeText uses for
    // bytes that are not valid UTF-8.
    encoding.utf8 = true;
    return encoding;
  }
  static const std::pair<std::string_view, const UpperHalf*> kPages[] = {
      {"ANSI_1250", &kAnsi1250}, {"ANSI_1251", &kAnsi1251}, {"ANSI_1252", &kAnsi1252},
      {"ANSI_1253", &kAnsi1253}, {"ANSI_1254", &kAnsi1254}, {"ANSI_1257", &kAnsi1257},
      {"DOS437", &kDos437},      {"DOS850", &kDos850},      {"DOS852", &kDos852},
      {"DOS866", &kDos866},      {"ISO8859-1", nullptr},
  };
  const std::string page = quilmar::upperCased(codePage);
  for (const auto& [name, half] : kPages) {
    if (page == name) {
      // A null half, like a page name not listed at all, leaves the default upper half in place.
      if (half != nullptr) encoding.upperHalf = half;
      return encoding;
    }
  }
  if (page == "ANSI_932" || page == "ANSI_936" || page == "ANSI_949" || page == "ANSI_950" ||
      page == "BIG5" || page == "GB2312")
    encoding.doubleByte = true;
  return encoding;
}

std::u32string decodeText(std::string_view bytes, const TextEncoding& encoding) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out += static_cast<char32_t>(byte);
      continue;
    }
    std::size_t length = 0;
    if (encoding.utf8) {
      if (const char32_t c = utf8At(bytes, i, length); c != 0) {
        out += c;
        i += length - 1;
        continue;
      }
    }
    if (encoding.doubleByte) {
      out += kReplacement;
      // The second byte belongs to the same character and may lie in the ASCII range; left in, it
      // would show as a stray letter or start an escape. A lone first byte at the end gives just
      // the '?'.
      if (i + 1 < bytes.size()) ++i;
      continue;
    }
    // A single-byte page, or a byte that is not UTF-8 in a UTF-8 drawing.
    const char32_t c = (*encoding.upperHalf)[byte - 0x80u];
    // A 0 in the table marks a byte without a character.
    out += c == 0 ? kReplacement : c;
  }
  // Escapes are resolved on code points, after decoding, so a byte inside a multi-byte character
  // is not taken for a backslash.
  return applyEscapes(std::move(out));
}

DecoratedText decoratedPercentCodes(std::u32string_view text) {
  DecoratedText out;
  unsigned char switched = 0;
  bool tracked = false;  // the decorations are kept from the first switch on
  // Text and decorations grow together, so once tracking starts there is one entry per character;
  // without a switch the decorations stay empty.
  auto add = [&out, &switched, &tracked](std::u32string_view characters) {
    out.text += characters;
    if (tracked) out.decorations.insert(out.decorations.end(), characters.size(), switched);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'%' || i + 2 >= text.size() || text[i + 1] != U'%') {
      add(text.substr(i, 1));
      continue;
    }
    const char32_t code = text[i + 2];
    if (code >= U'0' && code <= U'9') {
      // At most three digits are taken, as a decimal code point: %%065 gives 'A', and in %%0651
      // the 1 is ordinary text.
      std::size_t k = i + 2;
      unsigned value = 0;
      while (k < text.size() && k < i + 5 && text[k] >= U'0' && text[k] <= U'9')
        value = value * 10 + static_cast<unsigned>(text[k++] - U'0');
      const char32_t character = static_cast<char32_t>(value);
      add({&character, 1});
      // The loop's own step then moves to the first character after the digits.
      i = k - 1;
      continue;
    }
    auto toggle = [&](Decoration bit) {
      // The first switch fills in zeros for the text so far: ab%%ucd gives two plain entries, then
      // two underlined. A second %%u turns the underline off again.
      if (!tracked) out.decorations.assign(out.text.size(), 0);
      tracked = true;
      switched ^= bit;
    };
    switch (code) {
      case U'c': case U'C': add({&kDiameter, 1}); break;
      case U'd': case U'D': add({&kDegree, 1}); break;
      case U'p': case U'P': add({&kPlusMinus, 1}); break;
      case U'%': add(U"%"); break;
      case U'u': case U'U': toggle(kUnderline); break;
      case U'o': case U'O': toggle(kOverline); break;
      case U'k': case U'K': toggle(kStrikeThrough); break;
      // An unknown code keeps its three characters.
      default: add(text.substr(i, 3)); break;
    }
    i += 2;
  }
  return out;
}

std::u32string expandPercentCodes(std::u32string_view text) {
  return decoratedPercentCodes(text).text;
}

std::string toCp437(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c == U'\t') c = U' ';
    if (c < 32 || c == 127) continue;
    if (c < 128) {
      out += static_cast<char>(c);
      continue;
    }
    // Done before the table search, and checked against 128 again, because a look-alike may be
    // ASCII: a curly quote becomes a straight one, while the diameter sign becomes phi and still
    // needs the table.
    c = lookAlike(c);
    if (c < 128) {
      out += static_cast<char>(c);
      continue;
    }
    const auto found = std::find(kDos437.begin(), kDos437.end(), c);
    // The table starts at byte 0x80, so the position found is added to that.
    out += found == kDos437.end() ? '?' : static_cast<char>(0x80 + (found - kDos437.begin()));
  }
  return out;
}

}  // namespace quilmar::prep
