#include "services/file_listing.h"

namespace quilmar {

namespace {

constexpr std::size_t kNameColumns = 8;
constexpr std::size_t kExtensionColumns = 4;  // with the dot

struct Parts {
  std::string_view base;
  std::string_view extension;
  bool hasDot = false;
};

Parts split(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return Parts{name, {}, false};
  return Parts{name.substr(0, dot), name.substr(dot + 1), true};
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool matchesPart(std::string_view text, std::string_view pattern) {
  std::size_t at = 0;
  for (char wanted : pattern) {
    if (wanted == '*') return true;
    if (wanted == '?') {
      if (at < text.size()) ++at;
      continue;
    }
    if (at == text.size() || upper(text[at]) != upper(wanted)) return false;
    ++at;
  }
  return at == text.size();
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
  const Parts text = split(name);
  const Parts wanted = split(pattern);
  return matchesPart(text.base, wanted.base) && matchesPart(text.extension, wanted.extension);
}

std::string upperCased(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = upper(c);
  return result;
}

std::string listingEntry(std::string_view name, bool isDirectory) {
  const Parts parts = split(name);
  std::string entry(parts.base);
  if (entry.size() < kNameColumns) entry.append(kNameColumns - entry.size(), ' ');
  std::string extension;
  if (!parts.extension.empty()) {
    extension = ".";
    extension += parts.extension;
  }
  if (extension.size() < kExtensionColumns) extension.append(kExtensionColumns - extension.size(), ' ');
  entry += extension;
  entry += isDirectory ? "<DIR> " : "      ";
  return entry;
}

std::string directoryLine(std::string_view posixDirectory) {
  std::string line = "C:\\";
  std::size_t at = 0;
  while (at < posixDirectory.size() && posixDirectory[at] == '/') ++at;
  for (; at < posixDirectory.size(); ++at) {
    line.push_back(posixDirectory[at] == '/' ? '\\' : posixDirectory[at]);
  }
  if (line.size() > 3 && line.back() == '\\') line.pop_back();
  return line;
}

}  // namespace quilmar
