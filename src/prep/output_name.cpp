#include "prep/output_name.h"

#include <algorithm>
#include <cctype>

#include "dos_rules/case_lookup.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kLongestBase = 8;

bool shortNameByte(unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '-'; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::string defaultOutputName(std::string_view inputPath) {
  std::string_view base = inputPath;
  if (const auto slash = base.find_last_of('/'); slash != std::string_view::npos)
    base.remove_prefix(slash + 1);
  if (const auto dot = base.find_last_of('.'); dot != std::string_view::npos && dot > 0)
    base = base.substr(0, dot);
  std::string name;
  for (char c : base) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128 && shortNameByte(byte) && name.size() < kLongestBase) name += c;
  }
  if (name.empty()) return {};
  return upper(name) + ".DXF";
}

bool isConverterName(std::string_view fileName) {
  const auto dot = fileName.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > kLongestBase) return false;
  if (upper(fileName.substr(dot)) != ".DXF") return false;
  return std::all_of(fileName.begin(), fileName.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](char c) { return c > 0 && shortNameByte(static_cast<unsigned char>(c)); });
}

CaseTwins caseTwins(const std::vector<std::string>& folderNames, std::string_view fileName) {
  CaseTwins twins;
  const std::string wanted = upper(fileName);
  for (const std::string& name : folderNames)
    if (upper(name) == wanted) twins.names.push_back(name);
  std::sort(twins.names.begin(), twins.names.end());
  // Typing the base gives the converter the upper-cased name, which it looks up as it does.
  twins.opened = caseLookup(twins.names, wanted).value_or("");
  return twins;
}

}  // namespace quilmar::prep
