// quilmar-prep: reads any DXF drawing and writes one in the layout quilmar reads.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "prep/command_line.h"
#include "prep/dxf_reader.h"
#include "prep/explode.h"
#include "prep/input_file.h"
#include "prep/output_file.h"
#include "prep/output_name.h"
#include "prep/preparation.h"

#ifndef QUILMAR_VERSION
#define QUILMAR_VERSION "unknown"
#endif

namespace {

using namespace quilmar::prep;

constexpr int kSuccess = 0;
constexpr int kCannotRead = 1;
constexpr int kUsageError = 2;
// A pipe or a device is read up to this much.
constexpr std::size_t kMostStreamBytes = std::size_t{1} << 30;

int usageError(const std::string& message) {
  std::cerr << "quilmar-prep: " << message << "\nTry 'quilmar-prep --help' for more information.\n";
  return kUsageError;
}

int failure(const std::string& message) {
  std::cerr << "quilmar-prep: " << message << "\n";
  return kCannotRead;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

std::string whatWasRead(const Prepared& prepared) {
  std::string what = prepared.binary ? "binary DXF" : "DXF";
  if (!prepared.version.empty()) what += " " + prepared.version;
  if (!prepared.codePage.empty()) what += ", " + prepared.codePage;
  return what;
}

// Notes for the converter's user: a name it cannot be given, and case twins in the folder.
std::string converterNotes(const std::string& output) {
  std::string notes;
  const std::string name = fileOf(output);
  if (!isConverterName(name)) {
    notes += "  note: quilmar opens only names of up to 8 letters, digits, '_' or '-' with the "
             "extension DXF; " + name + " is not one\n";
    return notes;
  }
  const CaseTwins twins = caseTwins(folderNames(folderOf(output)), name);
  if (twins.names.size() > 1) {
    notes += "  note: the folder holds";
    for (const std::string& twin : twins.names) notes += " " + twin;
    notes += "; quilmar's listing shows the name twice, and typing " +
             name.substr(0, name.find('.')) + " opens " + twins.opened + "\n";
  }
  return notes;
}

int run(const std::vector<std::string>& arguments) {
  const CommandLine line = parseCommandLine(arguments);
  if (!line.error.empty()) return usageError(line.error);
  if (line.help) {
    std::cout << kUsageText;
    return kSuccess;
  }
  if (line.version) {
    std::cout << "quilmar-prep " << QUILMAR_VERSION << "\n";
    return kSuccess;
  }
  std::string output = line.output;
  if (output.empty()) {
    output = defaultOutputName(line.input);
    if (output.empty())
      return usageError("no short name can be made from '" + line.input + "'; give OUTPUT");
  }

  std::optional<InputFile> input;
  try {
    input.emplace(line.input, kMostStreamBytes);
  } catch (const InputFailure& e) {
    return failure(line.input + ": cannot read: " + e.what());
  }

  struct stat in {}, out {};
  const bool outputExists = ::stat(output.c_str(), &out) == 0;
  if (outputExists && ::stat(line.input.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino)
    return usageError(output + " is the input drawing; give another OUTPUT");
  if (outputExists && S_ISDIR(out.st_mode)) return usageError(output + " is a folder");
  if (outputExists && !line.force)
    return usageError(output + " exists; give --force to replace it, or another OUTPUT");

  std::optional<OutputFile> file;
  try {
    file.emplace(output);
  } catch (const OutputFailure& e) {
    return failure(output + ": cannot write: " + e.what());
  }

  Prepared prepared;
  try {
    prepared = prepare(input->bytes(), line.prep, *file,
                       [&input](std::size_t offset) { input->release(offset); });
  } catch (const ReadFailure& e) {
    return failure(line.input + ": " + e.what());
  } catch (const TooManyShapes& e) {
    return failure(line.input + ": " + e.what());
  } catch (const OutputFailure& e) {
    return failure(output + ": cannot write: " + e.what());
  }
  try {
    file->commit(prepared.head);
  } catch (const OutputFailure& e) {
    return failure(output + ": cannot write: " + e.what());
  }
  if (!line.quiet)
    std::cerr << "quilmar-prep: " << line.input << " (" << whatWasRead(prepared) << ") -> "
              << output << "\n"
              << reportText(prepared) << converterNotes(output);
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    return run(arguments);
  } catch (const std::bad_alloc&) {
    return failure("out of memory");
  }
}
