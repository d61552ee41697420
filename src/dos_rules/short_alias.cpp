/*
 * Gives long file names the 8.3 aliases a DOS program can use. shortAliases first reserves the
 * upper-cased names that are already short, then numbers the others around them; shortNameOf looks
 * names up in the resulting map. The map holds for one folder's full list of names, since a clash
 * with an entry left out would go unnoticed.
 */
#include "dos_rules/short_alias.h"

#include <algorithm>
#include <set>

#include "dos_rules/ascii_case.h"

namespace quilmar {

namespace {

constexpr std::size_t kBaseBytes = 8;
constexpr std::size_t kExtensionBytes = 3;
constexpr std::size_t kAliasStemBytes = 6;

// A byte that a short name may hold (the dot aside).
bool isShortNameByte(char c) {
  // Where char is signed, bytes from 128 up would be negative and fail the control-byte test
  // without this cast.
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 32) return false;
  for (char refused : std::string_view("\"+,:;<=>[]|*?/\\.")) {
    if (c == refused) return false;
  }
  return true;
}

std::string shortNameBytes(std::string_view text, std::size_t most) {
  std::string kept;
  for (char c : text) {
    if (kept.size() == most) break;
    if (isShortNameByte(c)) kept.push_back(upperAscii(c));
  }
  return kept;
}

}  // namespace

bool isShortName(std::string_view name) {
  if (name.empty() || name[0] == '.') return false;
  // Splitting at the first dot leaves a second one in the extension, where isShortNameByte refuses
  // it.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.size() > kBaseBytes || extension.size() > kExtensionBytes) return false;
  return std::all_of(base.begin(), base.end(), isShortNameByte) &&
         std::all_of(extension.begin(), extension.end(), isShortNameByte);
}

std::map<std::string, std::string> shortAliases(const std::vector<std::string>& names) {
  std::set<std::string> taken;
  std::vector<std::string> longNames;
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    if (isShortName(name)) {
      taken.insert(upperCased(name));
    } else {
      longNames.push_back(name);
    }
  }
  // Sorting makes the numbers independent of the order in which the folder was listed.
  std::sort(longNames.begin(), longNames.end());
  std::map<std::string, int> lastNumber;  // by stem and extension
  std::map<std::string, std::string> aliases;
  for (const std::string& name : longNames) {
    const std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".profile" is taken whole, loses its dot and becomes
    // "PROFIL~1".
    const bool split = dot != std::string::npos && dot > 0;
    const std::string stem = shortNameBytes(split ? name.substr(0, dot) : name, kAliasStemBytes);
    const std::string extension =
        split ? shortNameBytes(name.substr(dot + 1), kExtensionBytes) : std::string();
    int& number = lastNumber[stem + "." + extension];
    for (;;) {
      const std::string digits = std::to_string(++number);
      // One digit leaves room for 6 stem bytes, two leave 5 ("ABCDE~10"). The min keeps the
      // unsigned subtraction from wrapping.
      const std::size_t room = kBaseBytes - 1 - std::min(digits.size(), kBaseBytes - 1);
      std::string alias = stem.substr(0, room) + "~" + digits;
      if (!extension.empty()) alias += "." + extension;
      // Aliases join the taken names too, because different stems can meet once shortened: ABCDEF
      // and ABCDEG both give "ABCDE~10".
      if (taken.insert(alias).second) {
        aliases.emplace(name, std::move(alias));
        break;
      }
    }
  }
  return aliases;
}

std::string shortNameOf(const std::string& name,
                        const std::map<std::string, std::string>& aliases) {
  const auto alias = aliases.find(name);
  return alias == aliases.end() ? upperCased(name) : alias->second;
}

}  // namespace quilmar
