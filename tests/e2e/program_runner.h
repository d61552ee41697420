#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quilmar::e2e {

inline const std::filesystem::path kExamples =
    std::filesystem::path(QUILMAR_SOURCE_DIR) / "examples";

struct ProgramResult {
  std::string output;   // everything written to standard output
  std::string errors;   // everything written to standard error
  int exitStatus = -1;  // -1 when it did not exit normally
};

// Runs the built quilmar with `arguments` in `folder` with `input` as its standard input and
// standard output and error captured, in a session of its own, so it has no terminal at all.
// Killed after 60 seconds. `beforeStart` runs in the child just before the program starts (a
// limit, a stream's modes).
ProgramResult runQuilmar(const std::filesystem::path& folder, const std::string& input,
                         const std::vector<std::string>& arguments = {},
                         const std::function<void()>& beforeStart = {});

// A fresh empty folder under TMPDIR, removed with its contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The directory line of the listing for `folder`: drive C: and the path with "\\".
std::string dosDirectory(const std::filesystem::path& folder);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quilmar::e2e
