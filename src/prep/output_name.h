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

// Whether the converter can be given this file name: a base of 1 to 8 bytes of letters, digits,
// '_' or '-' and the extension DXF in any case.
bool isConverterName(std::string_view fileName);

// Of the names in a folder, those equal to `fileName` ignoring ASCII case, and the one the
// converter opens when its base is typed: the upper-cased name itself when present, else the
// first such name in byte order.
struct CaseTwins {
  std::vector<std::string> names;  // sorted, `fileName` among them
  std::string opened;
};
CaseTwins caseTwins(const std::vector<std::string>& folderNames, std::string_view fileName);

}  // namespace quilmar::prep
