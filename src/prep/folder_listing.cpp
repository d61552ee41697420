/*
 * Asks the operating system about folders and files, and reports failure quietly: a folder that
 * cannot be opened gives an empty list.
 */
#include "prep/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

namespace quilmar::prep {

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

// Device and inode together identify a file, so hard links to it compare equal; a path whose stat
// fails matches nothing, not even itself.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace quilmar::prep
