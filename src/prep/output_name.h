// Names for the prepared drawing: the default short name, and which of several names that
// differ only in case the converter will open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmar::prep {

// The input's base name (folder and last extension left off), upper-cased, bytes other than
// letters, digits, '_' and '-' dropped, cut to 8, followed by ".DXF". Empty when nothing is
// left.
std::string defaultOutputName(std::string_view inputPath);

// How the converter's user reaches `fileName` in a folder that holds `folderNames`: the name its
// listing shows (upper-cased, or the short alias of a name a short name cannot hold), and what to
// type at its prompt to open it, which it completes with ".DXF" (empty when no typed name opens it).
struct ConverterName {
  std::string listed;
  std::string typed;
};
ConverterName converterNameOf(std::vector<std::string> folderNames, const std::string& fileName);

// Of the names in a folder, those equal to `fileName` ignoring ASCII case, and the one the
// converter opens when its base is typed: the upper-cased name itself when present, else the
// first such name in byte order.
struct CaseTwins {
  std::vector<std::string> names;  // sorted, `fileName` among them
  std::string opened;
};
CaseTwins caseTwins(const std::vector<std::string>& folderNames, std::string_view fileName);

}  // namespace quilmar::prep
