#include "prep/output_name.h"

#include <algorithm>

#include "dos_rules/ascii_case.h"
#include "dos_rules/case_lookup.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kLongestBase = 8;

bool shortNameByte(char c) { return quilmar::isAsciiLetterOrDigit(c) || c == '_' || c == '-'; }

}  // namespace

std::string defaultOutputName(std::string_view inputPath) {
  std::string_view base = inputPath;
  if (const auto slash = base.find_last_of('/'); slash != std::string_view::npos)
    base.remove_prefix(slash + 1);
  if (const auto dot = base.find_last_of('.'); dot != std::string_view::npos && dot > 0)
    base = base.substr(0, dot);
  std::string name;
  for (char c : base) {
    if (shortNameByte(c) && name.size() < kLongestBase) name += c;
  }
  if (name.empty()) return {};
  return quilmar::upperCased(name) + ".DXF";
}

bool isConverterName(std::string_view fileName) {
  const auto dot = fileName.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > kLongestBase) return false;
  if (quilmar::upperCased(fileName.substr(dot)) != ".DXF") return false;
  return std::all_of(fileName.begin(), fileName.begin() + static_cast<std::ptrdiff_t>(dot),
                     shortNameByte);
}

CaseTwins caseTwins(const std::vector<std::string>& folderNames, std::string_view fileName) {
  CaseTwins twins;
  const std::string wanted = quilmar::upperCased(fileName);
  for (const std::string& name : folderNames)
    if (quilmar::upperCased(name) == wanted) twins.names.push_back(name);
  std::sort(twins.names.begin(), twins.names.end());
  // Typing the base gives the converter the upper-cased name, which it looks up as it does.
  twins.opened = caseLookup(twins.names, wanted).value_or("");
  return twins;
}

}  // namespace quilmar::prep
