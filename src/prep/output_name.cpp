/*
 * Works out names for the converter's prompt: a default output name from an input path, the listed
 * and typed forms of a file, and the names that collide once ASCII case is ignored. The three
 * functions share no state and take folder contents as plain lists.
 */
#include "prep/output_name.h"

#include <algorithm>

#include "dos_rules/ascii_case.h"
#include "dos_rules/case_lookup.h"
#include "dos_rules/short_alias.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kLongestBase = 8;
constexpr std::string_view kDrawingExtension = ".DXF";

bool shortNameByte(char c) { return quilmar::isAsciiLetterOrDigit(c) || c == '_' || c == '-'; }

}  // namespace

std::string defaultOutputName(std::string_view inputPath) {
  std::string_view base = inputPath;
  if (const auto slash = base.find_last_of('/'); slash != std::string_view::npos)
    base.remove_prefix(slash + 1);
  // A dot in first place doesn't count as an extension, so ".dxf" keeps its letters and yields
  // "DXF.DXF".
  if (const auto dot = base.find_last_of('.'); dot != std::string_view::npos && dot > 0)
    base = base.substr(0, dot);
  std::string name;
  for (char c : base) {
    // Bytes are dropped before the limit counts, so "Site plan 2.dxf" gives "SITEPLAN.DXF".
    if (shortNameByte(c) && name.size() < kLongestBase) name += c;
  }
  if (name.empty()) return {};
  return quilmar::upperCased(name) + ".DXF";
}

ConverterName converterNameOf(std::vector<std::string> folderNames, const std::string& fileName) {
  // The list is a private copy, so a file not yet in the folder can join the alias computation.
  if (std::find(folderNames.begin(), folderNames.end(), fileName) == folderNames.end())
    folderNames.push_back(fileName);
  ConverterName name;
  name.listed = shortNameOf(fileName, shortAliases(folderNames));
  const std::string_view listed = name.listed;
  // The size test also keeps the base non-empty, which front() and back() need.
  if (listed.size() <= kDrawingExtension.size() || !listed.ends_with(kDrawingExtension)) return name;
  const std::string_view base = listed.substr(0, listed.size() - kDrawingExtension.size());
  // The prompt's item loses blanks at its ends unless it is quoted.
  const bool blankAtAnEnd = base.front() == ' ' || base.back() == ' ';
  name.typed = blankAtAnEnd ? "\"" + std::string(base) + "\"" : std::string(base);
  return name;
}

CaseTwins caseTwins(const std::vector<std::string>& folderNames, std::string_view fileName) {
  CaseTwins twins;
  const std::string wanted = quilmar::upperCased(fileName);
  for (const std::string& name : folderNames)
    if (quilmar::upperCased(name) == wanted) twins.names.push_back(name);
  // Sorting first makes the result independent of the order of `folderNames`.
  std::sort(twins.names.begin(), twins.names.end());
  // Typing the base gives the converter the upper-cased name, which it looks up as it does.
  twins.opened = caseLookup(twins.names, wanted).value_or("");
  return twins;
}

}  // namespace quilmar::prep
