// What the preparer asks of folders: the names in one, and whether two paths name one file.
#pragma once

#include <string>
#include <vector>

namespace quilmar::prep {

std::vector<std::string> folderNames(const std::string& folder);

bool sameFile(const std::string& a, const std::string& b);

}  // namespace quilmar::prep
